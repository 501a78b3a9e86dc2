#include "operations/inspect_panel.h"

#include "analysis/number_text.h"
#include "analysis/statistics_report.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/statistics_output.h"

namespace {

constexpr int ValueDigits = 3;
constexpr int PositionDigits = 10;

struct InspectState {
  InspectTexts Texts;
  MouseDistances Distances;
  std::uint32_t GroupNumber = 0;
  GroupClassifier Classify = nullptr;
};

InspectState& State() {
  static InspectState state;
  return state;
}

// The document whose values the open panel shows, or null (closed panel, no document).
Segmenter* ShownSegmenter() { return IsPanelOpen(PanelKind::Inspect) ? CurrentSegmenter() : nullptr; }

void Show() { RefreshPanel(PanelKind::Inspect); }

double AreaFactor(const Segmenter& s) { return s.FeatureUnitFactors.empty() ? 1.0 : double(s.FeatureUnitFactors[0]); }

std::string Length(double pixels, const Segmenter& s) {
  return SignificantText(pixels * double(s.UnitLength), PositionDigits);
}

}  // namespace

const InspectTexts& InspectReadouts() { return State().Texts; }
MouseDistances& LastMouseDistances() { return State().Distances; }
void SetGroupClassifier(GroupClassifier classify) { State().Classify = classify; }
void ResetInspectState() { State() = InspectState{}; }

void ShowFeatureList() {
  Segmenter* s = ShownSegmenter();
  if (!s || s->CurrentSegment >= s->SegmentCount || s->CurrentSegment >= s->Features.size()) return;
  State().Texts.FeatureLines = FeatureListLines(*s, s->CurrentSegment);
  Show();
  if (AppSettings().OutputFile) WriteStatisticsReport(*s);
}

void ShowSegmentCount() {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.Total = std::to_string(s->SegmentCount);
    Show();
  }
}

void ShowSelectedCount() {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.Selected = std::to_string(s->SelectedCount);
    Show();
  }
}

void ShowGroup() {
  Segmenter* s = ShownSegmenter();
  if (!s) return;
  // A pick outside the image leaves PixelCount here; there is no segment to classify.
  InspectState& state = State();
  if (state.Classify && s->CurrentSegment < s->SegmentCount) state.GroupNumber = state.Classify(*s, s->CurrentSegment);
  state.Texts.GroupNr = state.GroupNumber == NoGroupNumber ? std::string() : std::to_string(state.GroupNumber);
  Show();
}

void ShowAreaSum() {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.AreaSum = SignificantText(double(s->SelectedArea) * AreaFactor(*s), ValueDigits);
    Show();
  }
}

void ShowDistances() {
  if (Segmenter* s = ShownSegmenter()) {
    InspectState& state = State();
    state.Texts.Point2Point = Length(state.Distances.Point2Point, *s);
    state.Texts.Seg2SegC = Length(state.Distances.Seg2SegC, *s);
    state.Texts.Seg2SegMax = Length(state.Distances.Seg2SegMax, *s);
    Show();
  }
}

void ShowPosition(std::int64_t x, std::int64_t y) {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.X = Length(double(x), *s);
    State().Texts.Y = Length(double(y), *s);
    Show();
  }
}

void RefreshInspect() {
  Segmenter* s = ShownSegmenter();
  if (!s || s->SegmentCount == 0) return;
  ShowFeatureList();
  ShowSegmentCount();
  ShowSelectedCount();
  ShowGroup();
  ShowAreaSum();
  ShowDistances();
}

void InspectPanelOpened() {
  const InspectState kept = State();
  State() = InspectState{};
  // The group number and the measured distances belong to the program, not to the window.
  State().GroupNumber = kept.GroupNumber;
  State().Classify = kept.Classify;
  State().Distances = kept.Distances;
  RefreshInspect();
}
