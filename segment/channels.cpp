#include "segment/channels.h"

#include <array>
#include <cassert>
#include <cmath>

#include "base/release_storage.h"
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

// (B + G + R) / 3 for every possible sum, rounded as the plain double division rounds it:
// the division was most of the cost of the grey plane, which every Rotate-drag step rebuilds.
constexpr std::array<float, 3 * 255 + 1> GreyOfSum = [] {
  std::array<float, 3 * 255 + 1> table{};
  for (std::size_t sum = 0; sum < table.size(); ++sum) table[sum] = float(double(sum) / 3.0);
  return table;
}();

void FillGrey(Segmenter& s) {
  const std::uint8_t* px = s.PackedImage.data();
  float* grey = s.Channel[0].data();
  for (std::size_t p = 0; p < s.PixelCount; ++p, px += 3) grey[p] = GreyOfSum[std::size_t(px[0]) + px[1] + px[2]];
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

bool ComparesPlanes(const AnalysisOptions& set) {
  return set.SegmentMethod == MethodThreshold || set.SegmentMethod == MethodBinarize;
}

bool OneGroupWithGroups(const AnalysisOptions& set) {
  return set.ThresholdType == ThresholdOneGroup && !set.ColourGroupMeans.empty();
}

bool TwoGroupsWithGroups(const AnalysisOptions& set) {
  return set.ThresholdType == ThresholdTwoGroups && set.ColourGroupMeans.size() >= 2;
}

// A blue, green, red colour in the coordinates of the distance measure's planes.
std::array<double, 3> TransformColour(const Segmenter& s, int measure, double b, double g, double r) {
  if (measure == DistanceGray) return {(b + g + r) / 3.0, 0, 0};
  if (measure == DistanceHueSat)
    return {(b - g) * double(s.InvSqrt2), (b + g) * double(s.InvSqrt6) - r * double(s.SqrtTwoThirds), 0};
  return {b, g, r};
}

std::array<double, 3> FirstGroupTarget(const Segmenter& s, const AnalysisOptions& set) {
  const std::array<float, 3>& g = set.ColourGroupMeans[0];
  return TransformColour(s, set.DistanceMeasure, g[0], g[1], g[2]);
}

double DistanceTo(const std::array<double, 3>& a, const std::array<double, 3>& target, int planes) {
  double sum = 0;
  for (int k = 0; k < planes; ++k) {
    const double d = a[std::size_t(k)] - target[std::size_t(k)];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The projection direction from the first two colour groups. For Hue + Saturation the
// direction is projected into the hue/saturation plane and back, so brightness alone does not
// count; it is then made unit length again. A direction of length 0 (equal groups, or groups
// differing in brightness only) falls back to the grey axis.
std::array<float, 3> GroupProjectionWeights(const Segmenter& s, const AnalysisOptions& set) {
  std::array<double, 3> w = {set.GroupColourDifference[0], set.GroupColourDifference[1], set.GroupColourDifference[2]};
  if (set.DistanceMeasure == DistanceHueSat) {
    const double a = s.InvSqrt2, b = s.InvSqrt6, c = s.SqrtTwoThirds;
    const double h = (w[0] - w[1]) * a, sat = (w[0] + w[1]) * b - w[2] * c;
    w = {h * a + sat * b, -h * a + sat * b, -sat * c};
  }
  const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (!(length > 1e-12)) {
    const float g = float(std::sqrt(1.0 / 3.0));
    return {g, g, g};
  }
  return {float(w[0] / length), float(w[1] / length), float(w[2] / length)};
}

// Channel 0 becomes each pixel's distance to the first colour group, measured in the
// (blurred) planes of the distance measure; the other planes are no longer needed.
void MakeGroupDistancePlane(Segmenter& s, const AnalysisOptions& set) {
  const std::array<double, 3> target = FirstGroupTarget(s, set);
  const int planes = DistancePlaneCount(set.DistanceMeasure);
  std::vector<float> distance(s.PixelCount);
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    std::array<double, 3> v{};
    for (int k = 0; k < planes; ++k) v[std::size_t(k)] = s.Channel[std::size_t(k)][p];
    distance[p] = float(DistanceTo(v, target, planes));
  }
  s.Channel[0] = std::move(distance);
  ReleaseStorage(s.Channel[1]);
  ReleaseStorage(s.Channel[2]);
}

// Distances start at 0, so their range does too.
void MeasureDistanceRange(Segmenter& s, const std::vector<float>& values) {
  float hi = RangeStartMax;
  for (const float v : values)
    if (v > hi) hi = v;
  s.DecisionMin = 0;
  s.DecisionMax = hi;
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
  ReleaseStorage(s.GradientPlane);
  ForgetDecisionSteps(s);
  ReleaseStorage(s.DecisionPlane);
  for (auto& plane : s.Channel) ReleaseStorage(plane);
  AllocateChannels(s, set);
  const bool withGroups = ComparesPlanes(set) && (OneGroupWithGroups(set) || TwoGroupsWithGroups(set));
  if (ComparesPlanes(set) && TwoGroupsWithGroups(set)) s.ProjectionWeights = GroupProjectionWeights(s, set);
  FillChannels(s, set);
  PreBlurChannels(s, set.BlurSigma);
  if (ComparesPlanes(set) && OneGroupWithGroups(set)) MakeGroupDistancePlane(s, set);
  if (set.SegmentMethod == MethodThreshold) {
    if (set.PixelsMode) {
      MakeDecisionPlane(s);
    } else {
      // The values must follow the groups now, not at the next analysis.
      if (withGroups) ComputeSegmentValues(s, set);
      PaintSegmentValues(s);
      if (OneGroupWithGroups(set) && s.DecisionPlane.size() == s.PixelCount) MeasureDistanceRange(s, s.DecisionPlane);
    }
  } else if (set.SegmentMethod == MethodBinarize) {
    MakeDecisionPlane(s);
  }
  if (set.PixelsMode && OneGroupWithGroups(set) && ComparesPlanes(set)) MeasureDistanceRange(s, s.DecisionPlane);
}

void ResetProjectionWeights(Segmenter& s) {
  const float w = float(std::sqrt(1.0 / 3.0));
  s.ProjectionWeights = {w, w, w};
}

bool ChannelsReadLabels(const AnalysisOptions& options) {
  return options.SegmentMethod == MethodThreshold && !options.PixelsMode;
}

bool BuildsDecisionRange(const AnalysisOptions& options) {
  return (options.SegmentMethod == MethodThreshold && options.PixelsMode) || options.SegmentMethod == MethodBinarize;
}

void ComputeProjection(Segmenter& s) {
  assert(s.PackedImage.size() >= 3 * std::size_t(s.PixelCount));
  ResetProjectionWeights(s);
  const float w = s.ProjectionWeights[0];
  float lo = RangeStartMin, hi = RangeStartMax;
  for (std::size_t p = 0; p < s.PixelCount; ++p) {
    const Bgr c = PixelAt(s, p);
    MeasureRange(float(c.B * double(w) + c.G * double(w) + c.R * double(w)), lo, hi);
  }
  s.DecisionMin = lo;
  s.DecisionMax = hi;
}

void MakeDecisionPlane(Segmenter& s) {
  ForgetDecisionSteps(s);
  s.DecisionPlane = std::move(s.Channel[0]);
  ReleaseStorage(s.Channel[0]);
  float lo = RangeStartMin, hi = RangeStartMax;
  for (const float value : s.DecisionPlane) MeasureRange(value, lo, hi);
  s.DecisionMin = lo;
  s.DecisionMax = hi;
}

void PaintSegmentValues(Segmenter& s) {
  ExpectLabels(s);
  if (!HasSegmentValuesForImage(s)) return;
  std::vector<float> plane(s.PixelCount, 0.0f);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const float value = s.SegmentValue[seg];
    for (std::uint32_t i = s.SegmentPixelStart[seg]; i < s.SegmentPixelStart[seg + 1]; ++i) {
      assert(s.SegmentPixels[i] < s.PixelCount);
      plane[s.SegmentPixels[i]] = value;
    }
  }
  ForgetDecisionSteps(s);
  s.DecisionPlane = std::move(plane);
}

void ComputeSegmentValues(Segmenter& s, const AnalysisOptions& set) {
  if (s.Features.empty() || s.SegmentCount == 0 || s.Features.size() < s.SegmentCount) return;
  std::vector<float> values(s.SegmentCount);
  const bool oneGroup = OneGroupWithGroups(set), twoGroups = TwoGroupsWithGroups(set);
  const std::array<double, 3> target = oneGroup ? FirstGroupTarget(s, set) : std::array<double, 3>{};
  const std::array<float, 3> w = twoGroups ? GroupProjectionWeights(s, set) : std::array<float, 3>{};
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const SegmentFeatures& f = s.Features[seg];
    const double b = f[FeatureBlueMean], g = f[FeatureGreenMean], r = f[FeatureRedMean];
    if (oneGroup)
      values[seg] = float(DistanceTo(TransformColour(s, set.DistanceMeasure, b, g, r), target, DistancePlaneCount(set.DistanceMeasure)));
    else if (twoGroups)
      values[seg] = float((b * double(w[0]) + g * double(w[1]) + r * double(w[2])) / 3.0);
    else
      values[seg] = float((b + g + r) / 3.0);
  }
  s.SegmentValue = std::move(values);
}

// value / ((B + G + R) / 255) computed as one integer quotient: going through the rounded
// factor d would land one below an exact result, e.g. 1 of (1, 2, 2) gives 50 instead of 51.
void NormaliseColours(Segmenter& s) {
  const std::size_t n = s.PackedImage.size() / 3;
  std::uint8_t* image = s.PackedImage.MutableData();
  for (std::size_t p = 0; p < n; ++p) {
    std::uint8_t* px = image + 3 * p;
    const unsigned sum = unsigned(px[0]) + px[1] + px[2];
    if (sum == 0) continue;
    for (int k = 0; k < 3; ++k) px[k] = std::uint8_t(unsigned(px[k]) * 255u / sum);
  }
}
