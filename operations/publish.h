// How every change reaches the screen. An operation changes the analysis, then publishes what
// it changed; Publish decides what has to follow, in one fixed order:
//   display buffer -> the document's views -> statistics report -> code (when segments, the
//   selection or the code settings changed and the code panel is open) -> open panels.
#pragma once

#include "model/settings.h"

struct Segmenter;

enum PublishWhat : unsigned {
  PublishDisplay = 0,        // only how segments are shown changed (styles, highlight)
  PublishSegments = 1,       // a new segmentation or a changed one (merge, connect)
  PublishSelection = 2,      // the selection flags
  PublishCodeSettings = 4,   // a code panel setting (area type, Poly Points, path strip)
  PublishCurrentSegment = 8,  // the current segment moved
  // One step of a drag (a Select stroke, the trackbar moving a selection threshold): the code
  // and the code panel wait for its end, which generates once (GenerateStaleCode).
  PublishDragStep = 16
};

// With the render styles and the report switch of `options`; the code and the panels are the
// window's, which follow only where options.PanelsFollow and only while they are open.
void Publish(Segmenter& s, unsigned what, const AnalysisOptions& options);
// The same with the options as the settings stand: the form the panels' operations use.
void Publish(Segmenter& s, unsigned what);
// The display buffer rendered and the views repainted, with the report rewritten when asked:
// what every render shows.
void ShowDisplay(Segmenter& s, const RenderOptions& render, bool writeReport);
// The same with the styles and the report switch as the settings stand.
void ShowDisplay(Segmenter& s);
