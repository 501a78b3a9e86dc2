#include "analysis/selection.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analysis/features.h"

namespace {

// The feature each criterion tests; -1 where the value is not a feature.
constexpr std::array<int, CriterionCount> CriterionFeature = {
    FeatureDepth, FeatureHoles, FeatureAspect, FeatureEllipticity, FeatureRectangularity,
    FeatureArea,  FeatureLength, FeatureWidth, -1, -1};

// Slider routing code -> criterion, in the order the Set buttons number them.
constexpr std::array<int, 7> SliderCriterionIndex = {
    CriterionElliptic, CriterionRect, CriterionAspect, CriterionArea,
    CriterionLength,   CriterionWidth, CriterionTresh};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A missing record reads as NaN so that every test on it fails, as for non-finite features.
float FeatureOf(const Segmenter& s, std::uint32_t i, int k) {
  return i < s.Features.size() ? s.Features[i][std::size_t(k)] : NaN;
}

// The area a selected segment adds: its Area feature, or its pixel count while the
// features do not cover it (the two agree whenever both exist).
double AreaOf(const Segmenter& s, std::uint32_t i) {
  if (i < s.Features.size()) return double(s.Features[i][FeatureArea]);
  if (std::size_t(i) + 1 < s.SegmentPixelStart.size())
    return double(s.SegmentPixelStart[i + 1] - s.SegmentPixelStart[i]);
  return 0.0;
}

// Flags of another segmentation (or none yet) are dropped before a manual change so that
// the flags always have one entry per current segment.
void FitSelectionToSegments(Segmenter& s) {
  if (s.Selected.size() == s.SegmentCount) return;
  s.Selected.assign(s.SegmentCount, 0);
  s.SelectedCount = 0;
  s.SelectedArea = 0;
}

}  // namespace

bool CriterionTestHolds(const Segmenter& s, const SelectCriterion& c, int criterion, std::uint32_t i,
                        float treshLevel) {
  switch (criterion) {
    case CriterionIsHole:
    case CriterionHasHole:
      // Whole-number thresholds: the segment passes once it reaches the count.
      return c.Threshold <= FeatureOf(s, i, CriterionFeature[std::size_t(criterion)]);
    case CriterionTresh:
      return (i < s.SegmentValue.size() ? s.SegmentValue[i] : NaN) > treshLevel;
    case CriterionBorder:
      return i < s.TouchesBorder.size() && s.TouchesBorder[i] != 0;
    default:
      return FeatureOf(s, i, CriterionFeature[std::size_t(criterion)]) > c.Threshold;
  }
}

std::vector<float> CriterionValues(const Segmenter& s, int criterion) {
  std::vector<float> values;
  if (criterion == CriterionBorder || criterion < 0 || criterion >= CriterionCount) return values;
  values.reserve(s.SegmentCount);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    values.push_back(criterion == CriterionTresh ? (i < s.SegmentValue.size() ? s.SegmentValue[i] : NaN)
                                                 : FeatureOf(s, i, CriterionFeature[std::size_t(criterion)]));
  return values;
}

void CountSelection(Segmenter& s) {
  ExpectLabels(s);
  std::uint32_t count = 0;
  double area = 0.0;  // exact for integer areas far beyond float's 2^24
  for (std::uint32_t i = 0; i < s.Selected.size(); ++i) {
    if (!s.Selected[i]) continue;
    ++count;
    area += AreaOf(s, i);
  }
  s.SelectedCount = count;
  s.SelectedArea = float(area);
}

void ComputeSelection(Segmenter& s, const SelectCriteria& criteria, float treshLevel) {
  ExpectLabels(s);
  std::array<int, CriterionCount> enabled{};
  int enabledCount = 0;
  for (int c = 0; c < CriterionCount; ++c)
    if (criteria[std::size_t(c)].Enabled) enabled[std::size_t(enabledCount++)] = c;
  // One pass over the segments testing every enabled criterion: the feature records are
  // large, so a pass per criterion would read the whole table again for each.
  s.Selected.assign(s.SegmentCount, enabledCount > 0 ? 1 : 0);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    for (int k = 0; k < enabledCount; ++k) {
      const int c = enabled[std::size_t(k)];
      const SelectCriterion& criterion = criteria[std::size_t(c)];
      if (CriterionTestHolds(s, criterion, c, i, treshLevel) != criterion.Over) {
        s.Selected[i] = 0;
        break;
      }
    }
  CountSelection(s);
}

void SelectAllSegments(Segmenter& s) {
  s.Selected.assign(s.SegmentCount, 1);
  s.SelectedCount = s.SegmentCount;
  // The segments tile the image, so all of them together cover every pixel.
  s.SelectedArea = s.SegmentCount ? float(s.PixelCount) : 0.0f;
}

void SelectNoSegments(Segmenter& s) {
  s.Selected.assign(s.SegmentCount, 0);
  s.SelectedCount = 0;
  s.SelectedArea = 0;
}

void InvertSegmentSelection(Segmenter& s) {
  FitSelectionToSegments(s);
  for (std::uint8_t& flag : s.Selected) flag = flag ? 0 : 1;
  s.SelectedCount = s.SegmentCount - s.SelectedCount;
  s.SelectedArea = s.SegmentCount ? float(double(s.PixelCount) - double(s.SelectedArea)) : 0.0f;
}

int SliderCodeCriterion(int sliderCode) {
  if (sliderCode < 0 || sliderCode >= int(SliderCriterionIndex.size())) return -1;
  return SliderCriterionIndex[std::size_t(sliderCode)];
}

int SliderCodeFeature(int sliderCode) {
  const int criterion = SliderCodeCriterion(sliderCode);
  return criterion < 0 ? -1 : CriterionFeature[std::size_t(criterion)];
}

float RoutedThreshold(const Segmenter& s, int sliderCode, float x) {
  const int feature = SliderCodeFeature(sliderCode);
  if (feature < 0) return NaN;
  double position = x;
  if (sliderCode == 2) {
    position *= position;
    position *= position;
  }
  const double t = 1.1 * position - 0.05;
  const double lo = FeatureMinimum(s, feature), hi = FeatureMaximum(s, feature);
  return float(lo + t * (hi - lo));
}
