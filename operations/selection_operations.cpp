#include "operations/selection_operations.h"

#include <cmath>

#include "analysis/selection.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "segment/methods.h"

void SelectByCriteria(Segmenter& s, const AnalysisOptions& options) {
  ComputeSelection(s, options.SelectCriteria, ThresholdLevel(s, options.ThresholdFraction));
}

void SelectByCriteria(Segmenter& s) {
  const Settings& set = AppSettings();
  ComputeSelection(s, set.SelectCriteria, ThresholdLevel(s, set.ThresholdFraction));
}

void RefreshSelection() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  SelectByCriteria(*s);
  Publish(*s, PublishSelection);
}

void SelectAll(Segmenter& s) {
  SelectAllSegments(s);
  Publish(s, PublishSelection);
}

void SelectNone(Segmenter& s) {
  SelectNoSegments(s);
  Publish(s, PublishSelection);
}

void InvertSelection(Segmenter& s) {
  InvertSegmentSelection(s);
  Publish(s, PublishSelection);
}

void StartSliderSelection(int sliderCode) {
  if (!CurrentSegmenter()) return;
  Settings& settings = AppSettings();
  settings.SliderSetsSelection = true;
  // The Slider Action panel disables its radios and Pixels box while routing is on.
  RefreshPanelIfOpen(PanelKind::SliderAction);
  settings.SliderCriterion = sliderCode;
}

void SetThresholdFromSlider(float x) {
  Settings& settings = AppSettings();
  Segmenter* s = CurrentSegmenter();
  if (settings.DragPreview && s) {
    const int code = settings.SliderCriterion;
    const float threshold = RoutedThreshold(*s, code, x);
    if (!std::isnan(threshold)) settings.SelectCriteria[std::size_t(SliderCodeCriterion(code))].Threshold = threshold;
    SelectByCriteria(*s);
    // The code follows once, at the release.
    Publish(*s, PublishSelection | PublishDragStep);
    return;
  }
  // The position that arrives on release ends routing and sets no threshold.
  settings.SliderSetsSelection = false;
  RefreshPanelIfOpen(PanelKind::SliderAction);
  // The drag rendered Stratify and white contours plainly; show them again.
  const bool dragSubstituted = settings.SelectedInsideStyle == InsideStyle::Stratify ||
                               settings.RejectedInsideStyle == InsideStyle::Stratify ||
                               settings.SelectedContourStyle == ContourStyle::White;
  if (dragSubstituted && s) ShowDisplay(*s);
  // After the render: the HTML marks go over it.
  if (GenerateStaleCode()) RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}
