#include "operations/trackbar.h"

#include <cmath>
#include <cstdio>

#include "analysis/number_text.h"
#include "analysis/selection.h"
#include "analysis/topology.h"
#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/inspect_panel.h"
#include "operations/pipeline.h"
#include "operations/selection_operations.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/comb_sort.h"
#include "segment/trace.h"

std::string TrackbarValueText(int position) {
  const Settings& set = AppSettings();
  if (set.SliderSetsSelection) {
    const int criterion = SliderCodeCriterion(set.SliderCriterion);
    if (criterion < 0 || std::size_t(criterion) >= set.SelectCriteria.size()) return {};
    return SignificantText(double(set.SelectCriteria[std::size_t(criterion)].Threshold), 4);
  }
  switch (set.SliderMode) {
    case SliderPreBlurring: return "\u03c3 " + SignificantText(double(set.BlurSigma), 3);
    case SliderThreshold: {
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", double(position) / 100.0);
      return text;
    }
    case SliderGrow: return "level " + std::to_string(position);
    default: return {};
  }
}

GrowDragState& GrowDrag() {
  static GrowDragState state;
  return state;
}

float PreBlurSigma(std::uint32_t pixelCount, float x) {
  if (pixelCount < 2) return 0.0f;
  return float(std::exp(std::log(double(pixelCount) - 1.0) * double(x) / 4.0) - 1.0);
}

void ApplyTrackbar(int position) {
  const float x = float(position) / 100.0f;
  Settings& set = AppSettings();
  if (set.SliderSetsSelection) {
    SetThresholdFromSlider(x);
    return;
  }
  Segmenter* s = CurrentSegmenter();
  switch (set.SliderMode) {
    case SliderPreBlurring:
      if (!s) break;
      set.BlurSigma = PreBlurSigma(s->PixelCount, x);
      // The last drag step may have left its labels for later.
      if (ChannelsReadLabels(CurrentAnalysisOptions())) EnsureLabels(*s);
      BuildChannels(*s, CurrentAnalysisOptions());
      if (IsPanelOpen(PanelKind::Segment))
        SegmentCurrentDocument();
      else
        RepaintViews(s->OwnerDocument);
      break;
    case SliderThreshold:
      set.ThresholdFraction = x;
      SegmentCurrentDocument();
      break;
    case SliderGrow:
      GrowStep(position);
      break;
    default:
      break;
  }
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
  RefreshInspect();
}

namespace {

// Saves what the drag starts from. A segmentation without neighbour entries has nothing to
// grow and starts no drag.
bool StartGrowDrag(Segmenter& s) {
  GrowDragState& g = GrowDrag();
  if (s.NeighbourStart.size() != s.SegmentCount + 1) return false;
  const std::uint32_t entries = s.NeighbourStart[s.SegmentCount];
  if (entries == 0) return false;
  EnsureLabels(s);
  g.Active = true;
  g.Source = &s;
  g.SavedLabels = s.LabelMap;
  g.SavedSegmentCount = s.SegmentCount;
  g.EntryCount = entries;
  ComputeNeighbourDistances(s, AppSettings().DistanceMeasure);
  g.Costs.assign(s.NeighbourDistance.begin(), s.NeighbourDistance.begin() + entries);
  g.Order = CombSortOrder(g.Costs.data(), entries);
  return true;
}

void RelabelFromCosts(Segmenter& s, int position) {
  GrowDragState& g = GrowDrag();
  g.LastPosition = float(position) * float(g.EntryCount - 1) / 100.0f;
  const float limit = g.Costs[g.Order[std::uint32_t(g.LastPosition)]];
  s.EntryMark.resize(g.EntryCount);
  for (std::uint32_t e = 0; e < g.EntryCount; ++e) s.EntryMark[e] = g.Costs[e] < limit ? 1 : 0;
  LabelComponents(s, g.SavedSegmentCount);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = s.MergeMap[g.SavedLabels[p]];
}

// The saved copy still describes this segmenter's image and neighbour table: the drag's
// steps only re-trace, so nothing but a change of document or image alters them.
bool DragStartedFrom(const Segmenter& s) {
  const GrowDragState& g = GrowDrag();
  return g.Source == &s && g.SavedLabels.size() == s.PixelCount &&
         s.NeighbourStart.size() == std::size_t(g.SavedSegmentCount) + 1 &&
         s.NeighbourStart[g.SavedSegmentCount] == g.EntryCount;
}

// While the thumb is still held the trackbar stays under it; the release puts it back to 0.
void EndGrowDrag(bool released) {
  GrowDrag() = GrowDragState{};
  if (released) SetTrackbarPosition(0);
}

}  // namespace

void GrowStep(int position) {
  CTilvaxDoc* doc = CurrentDocument;
  Segmenter* s = doc ? &doc->Seg : nullptr;
  const bool dragging = AppSettings().DragPreview;
  // A drag left from another document or image would relabel this one from a copy of another
  // size.
  if (GrowDrag().Active && !(s && DragStartedFrom(*s))) EndGrowDrag(!dragging);
  if (!s || s->SegmentCount == 0) return;
  if (dragging) {
    if (!GrowDrag().Active && !StartGrowDrag(*s)) return;
    RelabelFromCosts(*s, position);
  }
  const AnalysisPurpose purpose = dragging ? AnalysisPurpose::DragPreview : AnalysisPurpose::Interactive;
  // The drag's joined segments go to the tracer as they are; a release without a drag
  // segments afresh.
  if (GrowDrag().Active)
    SegmentGivenClasses(*doc, CurrentAnalysisOptions(), purpose);
  else
    RunSegmentation(*doc, CurrentAnalysisOptions(), purpose);
  if (!dragging && GrowDrag().Active) EndGrowDrag(true);
}
