// What the Select panel's controls and the routed trackbar do to the current document's
// selection, and what follows each change on the screen.
//
// Slider routing: while AppSettings().SliderSetsSelection is on, the Slider Action trackbar
// sets the threshold of the criterion named by AppSettings().SliderCriterion instead of
// segmenting.
#pragma once

#include "model/settings.h"

struct Segmenter;

// The flags from options' criteria and the threshold level of its fraction.
void SelectByCriteria(Segmenter& s, const AnalysisOptions& options);
// The same by the criteria and the fraction of the settings.
void SelectByCriteria(Segmenter& s);
// What a change on the Select panel triggers: the selection again on the current document,
// then the readouts, the display and the code. Nothing without a document.
void RefreshSelection();

// The All / None / Revert buttons. They leave the criteria unchanged, so the next
// SelectByCriteria replaces their result.
void SelectAll(Segmenter& s);
void SelectNone(Segmenter& s);
void InvertSelection(Segmenter& s);

// Enters slider routing for one criterion (a Set button); nothing without a document.
void StartSliderSelection(int sliderCode);
// Called with position/100 for each trackbar position while routing is on. While the thumb
// is dragged it sets the routed threshold and reselects; the release position ends routing.
void SetThresholdFromSlider(float x);
