#include "operations/session.h"

#include "codegen/code_generator.h"
#include "model/example_groups.h"
#include "model/settings.h"
#include "operations/code_panel.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/set_unit_panel.h"
#include "operations/trackbar.h"
#include "operations/trans_panel.h"
#include "operations/code_panel_state.h"

SessionState& Session() {
  static SessionState state;
  return state;
}

void ResetSession() {
  ResetSettings();
  ResetCodeGenerator();
  Session() = SessionState{};
  GrowDrag() = GrowDragState{};
  SetHorizonHandOff({});
  TransValues() = Perspective{};
  ResetInspectState();
  ResetGroups();
  ResetMeasurement();
  ResetSetUnitTexts();
}

bool DragInProgress() { return Session().ViewLeftButtonHeld || AppSettings().DragPreview; }

RenderOptions CurrentRenderOptions() {
  const Settings& set = AppSettings();
  RenderOptions o;
  o.SelectedInside = set.SelectedInsideStyle;
  o.SelectedContour = set.SelectedContourStyle;
  o.RejectedInside = set.RejectedInsideStyle;
  o.RejectedContour = set.RejectedContourStyle;
  o.Highlight = set.HighlightStyle;
  o.Dragging = DragInProgress();
  o.AllSelected = set.DragPreview && !set.SliderSetsSelection;
  o.Threads = WorkerThreads();
  return o;
}
