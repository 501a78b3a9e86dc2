// Stand-in for the segmentation pipeline in the command-line tool, the tests and the
// benchmarks: a Segmenter set up for an image, and a threshold on its grey intensity.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/segmenter.h"
#include "tools/cli/bmp24_reader.h"

// The image fields AttachImage would set, without building channels or opening panels.
inline void PrepareSegmenter(Segmenter& s, Bmp24Image image) {
  s.Width = image.Width;
  s.Height = image.Height;
  s.PixelCount = image.Width * image.Height;
  s.RowPadding = std::int32_t(s.Width & 3);
  s.RowStride = std::int32_t(3 * s.Width) + s.RowPadding;
  s.PackedImage = std::move(image.Bgr);
  s.UnitLength = 1;
  ComputeFeatureUnitFactors(s);
  s.InvSqrt2 = float(std::sqrt(0.5));
  s.InvSqrt6 = float(std::sqrt(1.0 / 6.0));
  s.SqrtTwoThirds = float(std::sqrt(2.0 / 3.0));
  const auto rowStep = std::int32_t(s.Width + 1);
  s.StepOffset = {0, 1, rowStep, 0, -1, 0, 0, 0, -rowStep};
  s.SegmentCount = 0;
  s.InnerContourCount = 0;
}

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
