#include "segment/channels.h"

#include <cassert>
#include <cmath>

#include "model/settings.h"

namespace {

// A range measurement starts here, so the first value sets the minimum; the maximum starts
// just above 0, so a plane without positive values reports 1e-35.
constexpr float RangeStartMin = 1e36f;
constexpr float RangeStartMax = 1e-35f;

struct Bgr {
  double B, G, R;
};

Bgr PixelAt(const Segmenter& s, std::size_t p) {
  const std::uint8_t* px = &s.PackedImage[3 * p];
  return {double(px[0]), double(px[1]), double(px[2])};
}

// Label, Watershed and Edge Dif measure colour distances, and One Group compares against a
// group colour through the same transform: they need every plane of the distance measure.
bool NeedsAllDistancePlanes(const AnalysisOptions& set) {
  const int m = set.SegmentMethod;
  return m == MethodLabel || m == MethodWatershed || m == MethodEdgeDif || set.ThresholdType == ThresholdOneGroup;
}

void AllocateChannels(Segmenter& s, const AnalysisOptions& set) {
  s.Channel[0].assign(s.PixelCount, 0.0f);
  if (!NeedsAllDistancePlanes(set)) return;
  if (set.DistanceMeasure != DistanceGray) s.Channel[1].assign(s.PixelCount, 0.0f);
  if (set.DistanceMeasure == DistanceRgb) s.Channel[2].assign(s.PixelCount, 0.0f);
}

void FillGrey(Segmenter& s) {
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const Bgr c = PixelAt(s, p);
    s.Channel[0][p] = float((c.B + c.G + c.R) / 3.0);
  }
}

void FillRgb(Segmenter& s) {
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const std::uint8_t* px = &s.PackedImage[3 * p];
    for (std::size_t k = 0; k < 3; ++k)
      if (!s.Channel[k].empty()) s.Channel[k][p] = float(px[k]);
  }
}

// Hue and saturation as the two coordinates of the plane perpendicular to the grey axis:
// a grey pixel, white included, lands on (0, 0).
void FillHueSaturation(Segmenter& s) {
  const double h = s.InvSqrt2, b = s.InvSqrt6, r = s.SqrtTwoThirds;
  const bool second = !s.Channel[1].empty();
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const Bgr c = PixelAt(s, p);
    s.Channel[0][p] = float((c.B - c.G) * h);
    if (second) s.Channel[1][p] = float((c.B + c.G) * b - c.R * r);
  }
}

void FillProjection(Segmenter& s) {
  const double w0 = s.ProjectionWeights[0], w1 = s.ProjectionWeights[1], w2 = s.ProjectionWeights[2];
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const Bgr c = PixelAt(s, p);
    s.Channel[0][p] = float((c.B * w0 + c.G * w1 + c.R * w2) / 3.0);
  }
}

void FillDistancePlanes(Segmenter& s, int measure) {
  if (measure == DistanceRgb) FillRgb(s);
  else if (measure == DistanceGray) FillGrey(s);
  else FillHueSaturation(s);
}

// Group and the Grow drag fill nothing: their classes do not come from the planes.
void FillChannels(Segmenter& s, const AnalysisOptions& set) {
  const int m = set.SegmentMethod;
  if (m == MethodThreshold || m == MethodBinarize) {
    if (set.ThresholdType == ThresholdIntensity) FillGrey(s);
    else if (set.ThresholdType == ThresholdOneGroup) FillDistancePlanes(s, set.DistanceMeasure);
    else FillProjection(s);
  } else if (m == MethodLabel || m == MethodWatershed || m == MethodEdgeDif) {
    FillDistancePlanes(s, set.DistanceMeasure);
  }
}

// A scale of 0.1 or less is "no blur": the trackbar's left end must give the raw image.
void PreBlurChannels(Segmenter& s, float sigma) {
  if (!(sigma > 0.1f)) return;
  for (auto& plane : s.Channel)
    if (!plane.empty()) RecursiveGaussian(plane, s.Width, s.Height, sigma);
}

// Both comparisons are tested for every value (no else): a single value is min and max.
void MeasureRange(float value, float& lo, float& hi) {
  if (value < lo) lo = value;
  if (value > hi) hi = value;
}

// The current segmentation describes this image: every pixel is listed once, grouped by
// segment, and each segment has its value. A segmentation left from an image of another
// size (before the next tracing) is not one.
bool HasSegmentValuesForImage(const Segmenter& s) {
  return !s.Features.empty() && s.SegmentCount > 0 && s.SegmentValue.size() >= s.SegmentCount &&
         s.SegmentPixelStart.size() == std::size_t(s.SegmentCount) + 1 &&
         s.SegmentPixelStart.back() == s.PixelCount && s.SegmentPixels.size() >= s.PixelCount;
}

}  // namespace

void BuildChannels(Segmenter& s, const AnalysisOptions& set) {
  assert(s.PackedImage.size() >= 3 * std::size_t(s.PixelCount));
  s.GradientPlane = {};
  s.DecisionPlane = {};
  for (auto& plane : s.Channel) plane = {};
  AllocateChannels(s, set);
  FillChannels(s, set);
  PreBlurChannels(s, set.BlurSigma);
  if (set.SegmentMethod == MethodThreshold) {
    if (set.PixelsMode) MakeDecisionPlane(s);
    else PaintSegmentValues(s);
  } else if (set.SegmentMethod == MethodBinarize) {
    MakeDecisionPlane(s);
  }
}

void ComputeProjection(Segmenter& s) {
  assert(s.PackedImage.size() >= 3 * std::size_t(s.PixelCount));
  const float w = float(std::sqrt(1.0 / 3.0));
  s.ProjectionWeights = {w, w, w};
  float lo = RangeStartMin, hi = RangeStartMax;
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const Bgr c = PixelAt(s, p);
    MeasureRange(float(c.B * double(w) + c.G * double(w) + c.R * double(w)), lo, hi);
  }
  s.DecisionMin = lo;
  s.DecisionMax = hi;
}

void MakeDecisionPlane(Segmenter& s) {
  s.DecisionPlane = std::move(s.Channel[0]);
  s.Channel[0] = {};
  float lo = RangeStartMin, hi = RangeStartMax;
  for (const float value : s.DecisionPlane) MeasureRange(value, lo, hi);
  s.DecisionMin = lo;
  s.DecisionMax = hi;
}

void PaintSegmentValues(Segmenter& s) {
  if (!HasSegmentValuesForImage(s)) return;
  std::vector<float> plane(s.PixelCount, 0.0f);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const float value = s.SegmentValue[seg];
    for (std::uint32_t i = s.SegmentPixelStart[seg]; i < s.SegmentPixelStart[seg + 1]; ++i) {
      assert(s.SegmentPixels[i] < s.PixelCount);
      plane[s.SegmentPixels[i]] = value;
    }
  }
  s.DecisionPlane = std::move(plane);
}

void ComputeSegmentValues(Segmenter& s) {
  if (s.Features.empty() || s.SegmentCount == 0 || s.Features.size() < s.SegmentCount) return;
  std::vector<float> values(s.SegmentCount);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const SegmentFeatures& f = s.Features[seg];
    values[seg] = float((double(f[6]) + double(f[7]) + double(f[8])) / 3.0);
  }
  s.SegmentValue = std::move(values);
}

// value / ((B + G + R) / 255) computed as one integer quotient: going through the rounded
// factor d would land one below an exact result, e.g. 1 of (1, 2, 2) gives 50 instead of 51.
void NormaliseColours(Segmenter& s) {
  const std::size_t n = s.PackedImage.size() / 3;
  for (std::size_t p = 0; p < n; ++p) {
    std::uint8_t* px = &s.PackedImage[3 * p];
    const unsigned sum = unsigned(px[0]) + px[1] + px[2];
    if (sum == 0) continue;
    for (int k = 0; k < 3; ++k) px[k] = std::uint8_t(unsigned(px[k]) * 255u / sum);
  }
}
