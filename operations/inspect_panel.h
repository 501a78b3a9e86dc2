// The Inspect panel's read-outs. Each Show function recomputes its own texts from the
// current document, keeps them in InspectReadouts() and asks the open panel to show them
// again; the window only copies these texts into its controls. Every Show does nothing while
// the panel is closed, so callers need not ask first.
//
// Callers: the selection operations show "Selected" and "Area Sum"; Info mode shows the
// position and the distances; a change of the current segment or a merge shows the list;
// the trackbar refreshes everything (RefreshInspect); the Set Unit refresh shows the area
// sum, the distances and the list.
//
// Numbers: feature values and the area sum with 3 significant digits, coordinates and
// distances with 10, in calibrated units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/segmenter.h"

struct InspectTexts {
  std::string Total, Selected, AreaSum, GroupNr;
  std::string Point2Point, Seg2SegC, Seg2SegMax;
  std::string X, Y;
  std::vector<std::string> FeatureLines;
  // The document's unit name with the power each read-out is in ("mm", "mm²"), shown beside
  // the calibrated read-outs; empty while the document has no unit name. LengthUnit goes with
  // the distances and the position, AreaUnit with the area sum, FeatureUnits with each line
  // of FeatureLines (empty for a feature without a unit: colours, angles, ratios).
  std::string LengthUnit, AreaUnit;
  std::vector<std::string> FeatureUnits;
};

// What the panel shows now.
const InspectTexts& InspectReadouts();

// The three mouse distances in pixels, as the distance measurement leaves them; 0 until it
// measures. ShowDistances shows them times UnitLength.
struct MouseDistances {
  double Point2Point = 0, Seg2SegC = 0, Seg2SegMax = 0;
};
MouseDistances& LastMouseDistances();

// Classifies a valid segment into its nearest example group and returns the group number
// "Group Nr" shows, NoGroupNumber when the groups give none. None is installed until
// there are example groups; "Group Nr" then keeps showing its start value 0.
// NoGroupNumber is the answer "no group": "Group Nr" then shows nothing.
inline constexpr std::uint32_t NoGroupNumber = 0xFFFFFFFFu;
using GroupClassifier = std::uint32_t (*)(Segmenter& s, std::uint32_t segment);
void SetGroupClassifier(GroupClassifier classify);

// Empty texts, distances and group number 0, no classifier: the state of a fresh program.
void ResetInspectState();

// The list of the current segment's shown features; kept as it is while CurrentSegment is no
// segment. Then, with Output File on, the statistics report.
void ShowFeatureList();
void ShowSegmentCount();
void ShowSelectedCount();
// Classifies a valid current segment only; the number stays otherwise.
void ShowGroup();
void ShowAreaSum();
void ShowDistances();
// x the column and y the row of the pixel under the mouse.
void ShowPosition(std::int64_t x, std::int64_t y);
// The position last shown, again in the current scale, if it was shown for the current
// document's image as it is now.
void ShowPositionAgain();
// With segments: the list, Total, Selected, Group Nr, Area Sum and the distances, in order.
void RefreshInspect();
// A new image, not segmented yet and measured in pixels: the counts and the area sum of no
// segments, no feature list and no position, the distances in the image's scale, no unit.
void ShowNewImage();
// A panel that has just opened: empty, then, with a document, RefreshInspect.
void InspectPanelOpened();
