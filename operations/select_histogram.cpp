#include "operations/select_histogram.h"

#include "analysis/number_text.h"
#include "analysis/selection.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "segment/methods.h"

namespace {

// By criterion index; the checkbox names where the value is the feature, the value's own
// name where it is not (Is Hole tests the depth, Has Hole the holes).
constexpr const char* ValueNames[CriterionCount] = {"Depth", "Holes", "Aspect", "Elliptic", "Rect",
                                                    "Area",  "Length", "Width", "Value",   "Border"};

constexpr int HistogramDigits = 4;

}  // namespace

bool HasHistogram(int criterion) { return criterion >= 0 && criterion < CriterionCount && criterion != CriterionBorder; }

CriterionHistogram SelectPanelHistogram(int criterion) {
  CriterionHistogram h;
  if (!HasHistogram(criterion)) return h;
  const Settings& set = AppSettings();
  const SelectCriterion& c = set.SelectCriteria[std::size_t(criterion)];
  h.Criterion = criterion;
  h.ValueName = ValueNames[criterion];
  h.Over = c.Over;
  h.Enabled = c.Enabled;
  h.Threshold = c.Threshold;
  const Segmenter* s = CurrentSegmenter();
  // A drag step has traced new segments whose features wait for the release.
  if (!s || s->SegmentCount == 0 || s->LabelsPending || s->Features.size() != s->SegmentCount) return h;
  if (criterion == CriterionTresh) h.Threshold = ThresholdLevel(*s, set.ThresholdFraction);
  h.Bins = CountIntoBins(CriterionValues(*s, criterion), SelectHistogramBins);
  h.LineFraction = AxisFraction(h.Bins, h.Threshold);
  return h;
}

std::string HistogramBinText(const CriterionHistogram& h, std::size_t k) {
  if (k >= h.Bins.Counts.size()) return {};
  const std::uint32_t count = h.Bins.Counts[k];
  const std::string counted = std::to_string(count) + (count == 1 ? " segment" : " segments");
  const std::string lo = SignificantText(h.Bins.Edges[k], HistogramDigits);
  if (h.Bins.WholeNumbers) return h.ValueName + " " + lo + ": " + counted;
  const bool last = k + 1 == h.Bins.Counts.size();
  return lo + " <= " + h.ValueName + (last ? " <= " : " < ") + SignificantText(h.Bins.Edges[k + 1], HistogramDigits) +
         ": " + counted;
}
