// Exact integer sums of positions and colours over one segment's pixels, two ways: pixel by
// pixel, and a row run at a time. Both give the same numbers; the features use the faster
// one for each segment (pixel_runs.h).
#pragma once

#include <cstdint>
#include <span>

#include "analysis/pixel_runs.h"
#include "model/segmenter.h"

// The sums are integers, so 64-bit accumulators are exact where a float accumulator would
// stop adding small terms once the sum passes 2^24 (a uniform 1920x1080 image would get a
// blue mean of 200.1 instead of 203). While every partial sum stays below 2^24 the float
// sums are exact too, and the results are the same. Like any uint64 sum they are exact
// modulo 2^64.
struct PixelSums {
  std::uint64_t X = 0, Y = 0, XX = 0, YY = 0, XY = 0;
  std::uint64_t B = 0, G = 0, R = 0, BB = 0, GG = 0, RR = 0;
  bool operator==(const PixelSums&) const = default;
  // The sums of two parts of a segment add to the sums of both, exactly.
  PixelSums& operator+=(const PixelSums& o) {
    X += o.X, Y += o.Y, XX += o.XX, YY += o.YY, XY += o.XY;
    B += o.B, G += o.G, R += o.R, BB += o.BB, GG += o.GG, RR += o.RR;
    return *this;
  }
};

PixelSums SumPixelByPixel(const Segmenter& s, std::uint32_t seg);
PixelSums SumPixelRuns(const Segmenter& s, std::uint32_t seg);
// The same from the segment's runs (CollectPixelRuns).
PixelSums SumPixelRuns(const Segmenter& s, std::span<const PixelRun> runs);
