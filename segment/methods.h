// The two per-pixel segmentation methods. Both write classes 0/1 into LabelMap
// (PixelCount entries, already allocated) from DecisionPlane and the decision range.
#pragma once

#include "model/segmenter.h"

// The level both Threshold and the Tresh criterion compare against:
// DecisionMin + (DecisionMax - DecisionMin) * fraction.
float ThresholdLevel(const Segmenter& s, float fraction);
// Class 1 where the decision value is strictly above the level at `fraction`. Leaves LabelMap
// as it is when there is no decision plane yet (per-segment values before the first
// segmentation).
void ThresholdLabels(Segmenter& s, float fraction);
// Class 1 where a value (per pixel, or per current segment with `perSegment`) is strictly
// above a lightly blurred copy of the decision plane.
void BinarizeLabels(Segmenter& s, bool perSegment);
