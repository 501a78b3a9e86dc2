// The state one run of the program keeps besides the documents and the settings: what the
// mouse is doing in the views. Everything process-wide that an operation remembers between
// calls is reset by ResetSession, which every test fixture calls.
#pragma once

#include <cstdint>
#include <vector>

#include "display/render.h"

struct SessionState {
  // From a left-button press in a view to its release. Together with DragPreview it makes a
  // render a drag render.
  bool ViewLeftButtonHeld = false;
  // The segment under the pointer the last time the view reported it (Select mode strokes).
  std::uint32_t HoverSegment = 0;
  // From choosing Pick Groups until picking ends; the segments picked so far and the document
  // they were picked in, to mark them in its view.
  bool PickingGroups = false;
  std::vector<std::uint32_t> PickedSegments;
  const void* PickedDocument = nullptr;
};

SessionState& Session();
// The settings, the code generator, the session state, the Grow drag, the horizon hand-off,
// the Trans panel's values, both group lists, the Inspect read-outs, the measurement memory
// and the Set Unit texts back to their start values.
void ResetSession();

// A drag is in progress: the left button is held in the view or the trackbar thumb is dragged.
bool DragInProgress();
// The rendering styles the settings and the drag state ask for now.
RenderOptions CurrentRenderOptions();
// The colour groups picked so far, as the Group method is told them.
void AddColourGroups(AnalysisOptions& o);
// Everything an analysis is told, as the settings, the colour groups and the drag state stand
// now: what the entry points bound to a panel, key, mouse or menu event hand the pipeline.
AnalysisOptions CurrentAnalysisOptions();
