#include "document/tilvax_doc.h"
#include "operations/select_panel.h"

#include <cstdint>
#include <limits>

#include "analysis/selection.h"
#include "operations/selection_operations.h"
#include "model/settings.h"
#include "model/segmenter.h"

namespace {

constexpr std::size_t EditTextLimit = 10;

SelectCriterion& Criterion(int criterion) { return AppSettings().SelectCriteria.at(std::size_t(criterion)); }

}  // namespace

std::uint32_t ParseThresholdText(std::string_view text) {
  text = text.substr(0, EditTextLimit);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;  // ten digits at most, so no overflow
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (negative) return std::uint32_t(-value);  // wraps: "-1" is the largest threshold
  return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : std::uint32_t(value);
}

void SelectPanelToggle(int criterion) {
  SelectCriterion& c = Criterion(criterion);
  c.Enabled = !c.Enabled;
  RefreshSelection();
}

void SelectPanelSetOver(int criterion, bool over) {
  Criterion(criterion).Over = over;
  RefreshSelection();
}

void SelectPanelEditThreshold(int criterion, std::string_view text) {
  const std::uint32_t value = ParseThresholdText(text);
  Criterion(criterion).Threshold = float(value);
  // A cleared box reads as 0 while the user is still typing; wait for a real number.
  if (value != 0) RefreshSelection();
}

void SelectPanelSet(int sliderCode) { StartSliderSelection(sliderCode); }

void SelectPanelAll() {
  if (Segmenter* s = CurrentSegmenter()) SelectAll(*s);
}

void SelectPanelNone() {
  if (Segmenter* s = CurrentSegmenter()) SelectNone(*s);
}

void SelectPanelRevert() {
  if (Segmenter* s = CurrentSegmenter()) InvertSelection(*s);
}

bool SelectPanelRowControlsEnabled(int criterion) { return Criterion(criterion).Enabled; }

std::string SelectPanelThresholdText(int criterion) {
  const float t = Criterion(criterion).Threshold;
  // The thresholds are stored as floats; large wrapped values round up past 2^32 - 1.
  if (!(t >= 0.0f)) return "0";
  if (t >= 4294967295.0f) return "4294967295";
  return std::to_string(std::uint32_t(t));
}
