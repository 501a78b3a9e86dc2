// Sums of the cubed offsets of a segment's pixels from its centroid, offsets truncated toward
// zero, two ways: pixel by pixel in pixel order in double, and a row's runs at a time in exact
// integer arithmetic. Both give the same doubles: while every partial sum stays within 2^53
// the double sums are exact, and for a row in which a sum could leave it the run way adds
// that sum's terms in turn from where it stands (AddTermsInTurn), rounding as each pixel's
// addition would, so the roundings are the very same.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/pixel_runs.h"
#include "model/segmenter.h"

struct ThirdMomentSums {
  // Named by the features they become: Xxx sums dy^3, Yyy sums dx^3 (dx columns, dy rows).
  double Xxx = 0, Xxy = 0, Xyy = 0, Yyy = 0;
};

ThirdMomentSums SumThirdMomentsByPixel(const Segmenter& s, std::uint32_t seg, float columnMean, float rowMean);
ThirdMomentSums SumThirdMomentsByRuns(const Segmenter& s, std::uint32_t seg, float columnMean, float rowMean);
// The same from the segment's runs (CollectPixelRuns).
ThirdMomentSums SumThirdMomentsByRuns(const Segmenter& s, std::span<const PixelRun> runs, float columnMean,
                                      float rowMean);
