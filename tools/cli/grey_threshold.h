// Stand-in for the segmentation pipeline in the command-line tool, the tests and the
// benchmarks: a threshold on the grey intensity of an attached image, whatever the
// channel settings.
#pragma once

#include <cstdint>

#include "core/segmenter.h"

// DecisionPlane = grey (B + G + R) / 3 with its range, measured with strict comparisons
// from 1e36 / 1e-35 as the channel code does.
inline void MakeGreyDecisionPlane(Segmenter& s) {
  s.DecisionPlane.resize(s.PixelCount);
  s.DecisionMin = 1e36f;
  s.DecisionMax = 1e-35f;
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
    const std::uint8_t* c = &s.PackedImage[3 * std::size_t{p}];
    const float grey = float(c[0] + c[1] + c[2]) / 3.0f;
    s.DecisionPlane[p] = grey;
    if (grey < s.DecisionMin) s.DecisionMin = grey;
    if (grey > s.DecisionMax) s.DecisionMax = grey;
  }
}

// Class 1 where the decision value lies strictly above DecisionMin + range * fraction.
inline void ThresholdDecisionPlane(Segmenter& s, float fraction) {
  const float t = s.DecisionMin + (s.DecisionMax - s.DecisionMin) * fraction;
  s.LabelMap.resize(s.PixelCount);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = s.DecisionPlane[p] > t ? 1u : 0u;
}
