// Selection flags and selection by properties.
//
// Per Segmenter:
//   Selected[SegmentCount]: 1 = selected, 0 = rejected.
//   SelectedCount: the number of flags that are 1.
//   SelectedArea: the summed Area (feature 0, pixels, no unit factor) of the selected segments.
// Invariant: after every operation that writes Selected, SelectedCount and SelectedArea
// describe the flags exactly as they then stand. Writers outside this file (mouse selection,
// merge, group keys) keep it by calling CountSelection after they change flags.
//
// The ten criteria live in AppSettings().SelectCriteria, shared by all documents, in the
// order of CriterionIndex. A criterion holds for a segment when its test is true and Over is
// on, or its test is false and Over is off (Under). Comparisons with a NaN feature are false,
// so such a segment passes only under Under. With no criterion enabled nothing is selected.
//
// Slider routing: while AppSettings().SliderSetsSelection is on, the Slider Action trackbar
// sets the threshold of the criterion named by AppSettings().SliderCriterion
// (0 Elliptic, 1 Rect, 2 Aspect, 3 Area, 4 Length, 5 Width, 6 Tresh) instead of segmenting.
#pragma once

#include <cstdint>

#include "model/segmenter.h"

// Whether criterion c's test is true for segment i (before Over/Under is applied).
// `treshLevel` is the segmentation's threshold level (ThresholdLevel) used by the Tresh criterion.
bool CriterionTestHolds(const Segmenter& s, int criterion, std::uint32_t i, float treshLevel);

// Recomputes every flag from the criteria and the features, recounts, and regenerates the
// code while code output is active.
void ComputeSelection(Segmenter& s);
// SelectedCount and SelectedArea from the flags as they stand.
void CountSelection(Segmenter& s);
// What a change on the Select panel triggers: ComputeSelection on the current document,
// the Inspect readouts, RenderDisplay, the code and the code panel. Nothing without a document.
void RefreshSelection();

// The All / None / Revert buttons. They leave the criteria unchanged, so the next
// ComputeSelection replaces their result.
void SelectAll(Segmenter& s);
void SelectNone(Segmenter& s);
void InvertSelection(Segmenter& s);

// The criterion index a slider routing code drives (Tresh for 6), or -1 for an unknown code.
int SliderCodeCriterion(int sliderCode);
// The feature whose range a slider routing code spans, or -1 (Tresh, unknown codes).
int SliderCodeFeature(int sliderCode);
// Enters slider routing for one criterion (a Set button); nothing without a document.
void StartSliderSelection(int sliderCode);
// Called with position/100 for each trackbar position while routing is on. While the thumb
// is dragged it sets the routed threshold and reselects; the release position ends routing.
void SetThresholdFromSlider(float x);
