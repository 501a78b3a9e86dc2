// How every change reaches the screen. An operation changes the analysis, then publishes what
// it changed; Publish decides what has to follow, in one fixed order:
//   code (when segments, the selection or the code settings changed and the code panel is
//   open) -> display buffer -> the document's views -> statistics report -> open panels.
#pragma once

struct Segmenter;

enum PublishWhat : unsigned {
  PublishDisplay = 0,        // only how segments are shown changed (styles, highlight)
  PublishSegments = 1,       // a new segmentation or a changed one (merge, connect)
  PublishSelection = 2,      // the selection flags
  PublishCodeSettings = 4,   // a code panel setting (area type, Poly Points, path strip)
  PublishCurrentSegment = 8  // the current segment moved
};

void Publish(Segmenter& s, unsigned what);
// The display buffer rendered from the current styles and the views repainted, with the
// report rewritten outside drags: what every render shows.
void ShowDisplay(Segmenter& s);
