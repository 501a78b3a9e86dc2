// Selection flags and selection by properties.
//
// Per Segmenter:
//   Selected[SegmentCount]: 1 = selected, 0 = rejected.
//   SelectedCount: the number of flags that are 1.
//   SelectedArea: the summed Area (feature 0, pixels, no unit factor) of the selected segments.
// Invariant: after every function that writes Selected, SelectedCount and SelectedArea
// describe the flags exactly as they then stand. Writers outside this file (mouse selection,
// merge, group keys) keep it by calling CountSelection after they change flags.
//
// The ten criteria come in the order of CriterionIndex. A criterion holds for a segment when
// its test is true and Over is on, or its test is false and Over is off (Under). Comparisons
// with a NaN feature are false, so such a segment passes only under Under. With no criterion
// enabled nothing is selected.
//
// Slider routing codes (0 Elliptic, 1 Rect, 2 Aspect, 3 Area, 4 Length, 5 Width, 6 Tresh) name
// the criterion whose threshold the Slider Action trackbar sets while routing is on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/segmenter.h"
#include "model/settings.h"

using SelectCriteria = std::array<SelectCriterion, CriterionCount>;

// Whether criterion c's test is true for segment i (before Over/Under is applied).
// `treshLevel` is the segmentation's threshold level (ThresholdLevel) used by the Tresh criterion.
bool CriterionTestHolds(const Segmenter& s, const SelectCriterion& c, int criterion, std::uint32_t i,
                        float treshLevel);

// The value criterion c tests, one per segment: its feature, or the segment value for Tresh.
// Empty for Border, which tests no value.
std::vector<float> CriterionValues(const Segmenter& s, int criterion);

// Recomputes every flag from the criteria and the features, then recounts.
void ComputeSelection(Segmenter& s, const SelectCriteria& criteria, float treshLevel);
// SelectedCount and SelectedArea from the flags as they stand.
void CountSelection(Segmenter& s);

// The flags of the All / None / Revert buttons.
void SelectAllSegments(Segmenter& s);
void SelectNoSegments(Segmenter& s);
void InvertSegmentSelection(Segmenter& s);

// The criterion index a slider routing code drives (Tresh for 6), or -1 for an unknown code.
int SliderCodeCriterion(int sliderCode);
// The feature whose range a slider routing code spans, or -1 (Tresh, unknown codes).
int SliderCodeFeature(int sliderCode);
// The threshold a routed trackbar at fraction x gives the code's feature over s's segments.
// Aspect values crowd near their minimum, so its fraction is taken to the fourth power;
// -0.05 .. 1.05 lets both ends of the trackbar reach past the extreme values.
float RoutedThreshold(const Segmenter& s, int sliderCode, float x);
