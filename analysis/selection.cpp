#include "analysis/selection.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analysis/features.h"
#include "model/settings.h"
#include "model/shell.h"
#include "codegen/code_generator.h"
#include "segment/methods.h"
#include "display/render.h"
#include "operations/inspect_panel.h"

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

void RefreshInspectReadouts() {
  ShowSelectedCount();
  ShowAreaSum();
}

void RefreshCodePanel() {
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

void RefreshSliderActionPanel() {
  RefreshPanelIfOpen(PanelKind::SliderAction);
}

// What All, None and Revert do after changing the flags.
void ShowManualSelection(Segmenter& s) {
  RefreshInspectReadouts();
  RenderDisplay(s);
  if (CodeOutputActive()) {
    RegenerateCode();
    RefreshCodePanel();
  }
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

bool CriterionTestHolds(const Segmenter& s, int criterion, std::uint32_t i, float treshLevel) {
  const SelectCriterion& c = AppSettings().SelectCriteria[std::size_t(criterion)];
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

void CountSelection(Segmenter& s) {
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

void ComputeSelection(Segmenter& s) {
  const auto& criteria = AppSettings().SelectCriteria;
  std::array<int, CriterionCount> enabled{};
  int enabledCount = 0;
  for (int c = 0; c < CriterionCount; ++c)
    if (criteria[std::size_t(c)].Enabled) enabled[std::size_t(enabledCount++)] = c;
  // One pass over the segments testing every enabled criterion: the feature records are
  // large, so a pass per criterion would read the whole table again for each.
  s.Selected.assign(s.SegmentCount, enabledCount > 0 ? 1 : 0);
  const float level = ThresholdLevel(s);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    for (int k = 0; k < enabledCount; ++k) {
      const int c = enabled[std::size_t(k)];
      if (CriterionTestHolds(s, c, i, level) != criteria[std::size_t(c)].Over) {
        s.Selected[i] = 0;
        break;
      }
    }
  CountSelection(s);
  if (CodeOutputActive()) RegenerateCode();
}

void RefreshSelection() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  ComputeSelection(*s);
  RefreshInspectReadouts();
  RenderDisplay(*s);
  if (CodeOutputActive()) RegenerateCode();
  RefreshCodePanel();
}

void SelectAll(Segmenter& s) {
  s.Selected.assign(s.SegmentCount, 1);
  s.SelectedCount = s.SegmentCount;
  // The segments tile the image, so all of them together cover every pixel.
  s.SelectedArea = s.SegmentCount ? float(s.PixelCount) : 0.0f;
  ShowManualSelection(s);
}

void SelectNone(Segmenter& s) {
  s.Selected.assign(s.SegmentCount, 0);
  s.SelectedCount = 0;
  s.SelectedArea = 0;
  ShowManualSelection(s);
}

void InvertSelection(Segmenter& s) {
  FitSelectionToSegments(s);
  for (std::uint8_t& flag : s.Selected) flag = flag ? 0 : 1;
  s.SelectedCount = s.SegmentCount - s.SelectedCount;
  s.SelectedArea = s.SegmentCount ? float(double(s.PixelCount) - double(s.SelectedArea)) : 0.0f;
  ShowManualSelection(s);
}

int SliderCodeCriterion(int sliderCode) {
  if (sliderCode < 0 || sliderCode >= int(SliderCriterionIndex.size())) return -1;
  return SliderCriterionIndex[std::size_t(sliderCode)];
}

int SliderCodeFeature(int sliderCode) {
  const int criterion = SliderCodeCriterion(sliderCode);
  return criterion < 0 ? -1 : CriterionFeature[std::size_t(criterion)];
}

void StartSliderSelection(int sliderCode) {
  if (!CurrentSegmenter()) return;
  Settings& settings = AppSettings();
  settings.SliderSetsSelection = true;
  // The Slider Action panel disables its radios and Pixels box while routing is on.
  RefreshSliderActionPanel();
  settings.SliderCriterion = sliderCode;
}

void SetThresholdFromSlider(float x) {
  Settings& settings = AppSettings();
  Segmenter* s = CurrentSegmenter();
  if (settings.DragPreview && s) {
    const int code = settings.SliderCriterion;
    double position = x;
    // Aspect values crowd near their minimum; x^4 spreads the low end over the trackbar.
    if (code == 2) {
      position *= position;
      position *= position;
    }
    // -0.05 .. 1.05 lets both ends of the trackbar reach past the extreme values.
    const double t = 1.1 * position - 0.05;
    const int feature = SliderCodeFeature(code);
    if (feature >= 0) {
      const double lo = FeatureMinimum(*s, feature), hi = FeatureMaximum(*s, feature);
      settings.SelectCriteria[std::size_t(SliderCodeCriterion(code))].Threshold = float(lo + t * (hi - lo));
    }
    ComputeSelection(*s);
    RefreshInspectReadouts();
    RenderDisplay(*s);
    return;
  }
  // The position that arrives on release ends routing and sets no threshold.
  settings.SliderSetsSelection = false;
  RefreshSliderActionPanel();
  // The drag rendered Stratify and white contours plainly; show them again.
  const bool dragSubstituted = settings.SelectedInsideStyle == 1 || settings.RejectedInsideStyle == 1 ||
                               settings.SelectedContourStyle == 1;
  if (dragSubstituted && s) RenderDisplay(*s);
}
