/*
 * Applies each Select panel event to the stored criteria or to the current document's selection
 * flags. The checkbox, radios and edit box write into AppSettings() and then call
 * RefreshSelection, while All, None and Revert act on the segmenter and leave the criteria alone.
 * Each recording function constructs its RecordedStep before changing anything and keeps it alive
 * until it returns, so the step spans both the change and the reselection.
 */
#include "operations/select_panel.h"

#include <cstdint>
#include <limits>

#include "analysis/selection.h"
#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "operations/edit_text.h"
#include "operations/history.h"
#include "operations/selection_operations.h"

namespace {

constexpr std::size_t EditTextLimit = 10;

// An index outside the table, negative ones included once cast, makes at() throw.
SelectCriterion& Criterion(int criterion) { return AppSettings().SelectCriteria.at(std::size_t(criterion)); }

}  // namespace

std::uint32_t ParseThresholdText(std::string_view text) {
  const LeadingInteger n = ParseLeadingInteger(text, EditTextLimit);
  if (n.Negative) return std::uint32_t(0 - n.Magnitude);  // wraps: "-1" is the largest threshold
  // Ten digits can exceed 32 bits, so "9999999999" becomes 4294967295 and doesn't wrap.
  return n.Magnitude > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                 : std::uint32_t(n.Magnitude);
}

void SelectPanelToggle(int criterion) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Criteria);
  SelectCriterion& c = Criterion(criterion);
  c.Enabled = !c.Enabled;
  RefreshSelection();
}

void SelectPanelSetOver(int criterion, bool over) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Criteria);
  Criterion(criterion).Over = over;
  RefreshSelection();
}

void SelectPanelEditThreshold(int criterion, std::string_view text) {
  const RecordedStep step(CurrentSegmenter(), EditStep::Criteria);
  const std::uint32_t value = ParseThresholdText(text);
  // Stored even when 0, so a reselection started by another control already uses it.
  Criterion(criterion).Threshold = float(value);
  // A cleared box reads as 0 while the user is still typing; wait for a real number.
  if (value != 0) RefreshSelection();
}

void SelectPanelSet(int sliderCode) { StartSliderSelection(sliderCode); }

void SelectPanelAll() {
  Segmenter* s = CurrentSegmenter();
  const RecordedStep step(s, EditStep::SelectAll);
  if (s) SelectAll(*s);
}

void SelectPanelNone() {
  Segmenter* s = CurrentSegmenter();
  const RecordedStep step(s, EditStep::SelectNone);
  if (s) SelectNone(*s);
}

void SelectPanelRevert() {
  Segmenter* s = CurrentSegmenter();
  const RecordedStep step(s, EditStep::RevertSelection);
  if (s) InvertSelection(*s);
}

bool SelectPanelRowControlsEnabled(int criterion) { return Criterion(criterion).Enabled; }

std::string SelectPanelThresholdText(int criterion) {
  const float t = Criterion(criterion).Threshold;
  // The thresholds are stored as floats; large wrapped values round up past 2^32 - 1.
  if (!(t >= 0.0f)) return "0";
  // The float literal rounds to 4294967296; casting a float that large to 32 bits would be
  // undefined.
  if (t >= 4294967295.0f) return "4294967295";
  return std::to_string(std::uint32_t(t));
}
