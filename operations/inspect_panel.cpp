/*
 * Turns the current document's numbers into the texts of the Inspect panel. One state object,
 * shared by all the functions here, holds the texts, the measured distances, the last position and
 * the group number. A Show function takes the segmenter from ShownSegmenter, which is null while
 * the panel is closed, rewrites its own texts and then asks for a repaint. Values are kept in
 * pixels and scaled only when a text is made, so a changed unit needs just another Show call.
 */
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

// Owner is only compared, never dereferenced, so a pointer left from a closed document does no
// harm here.
struct ShownPosition {
  const Segmenter* Owner = nullptr;
  std::uint64_t Serial = 0;
  std::int64_t X = 0, Y = 0;
};

struct InspectState {
  InspectTexts Texts;
  MouseDistances Distances;
  ShownPosition Position;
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

// Without unit factors the area stays in pixels.
double AreaFactor(const Segmenter& s) {
  return s.FeatureUnitFactors.empty() ? 1.0 : double(s.FeatureUnitFactors[FeatureArea]);
}

std::string Length(double pixels, const Segmenter& s) {
  return SignificantText(pixels * double(s.UnitLength), PositionDigits);
}

// The unit name to the given power: "mm", "mm²", "mm³"; empty without a name or a power.
std::string UnitText(const Segmenter& s, int power) {
  // Power 0 gives an empty text, 2 gives "mm²" and 4 gives "mm^4", as the table ends at 3.
  if (s.UnitName.empty() || power <= 0) return {};
  static const char* const Superscripts[] = {"", "", "\u00b2", "\u00b3"};
  std::string text = s.UnitName;
  if (power < 4) {
    text += Superscripts[power];
  } else {
    text += '^';
    text += std::to_string(power);
  }
  return text;
}

}  // namespace

const InspectTexts& InspectReadouts() { return State().Texts; }
MouseDistances& LastMouseDistances() { return State().Distances; }
void SetGroupClassifier(GroupClassifier classify) { State().Classify = classify; }
void ResetInspectState() { State() = InspectState{}; }

void ShowFeatureList() {
  Segmenter* s = ShownSegmenter();
  // Returning here also skips the statistics report below.
  if (!s || s->CurrentSegment >= s->SegmentCount || s->CurrentSegment >= s->Features.size()) return;
  InspectTexts& texts = State().Texts;
  texts.FeatureLines = FeatureListLines(*s, s->CurrentSegment);
  texts.FeatureUnits.clear();
  // A shown feature without a unit still adds an empty entry, which keeps the units in step with
  // the lines.
  for (int k = 0; k < FeatureCount; ++k)
    if (std::size_t(k) < s->FeatureShown.size() && s->FeatureShown[std::size_t(k)])
      texts.FeatureUnits.push_back(UnitText(*s, FeatureUnitPower(k)));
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
  // Without a classifier or a valid segment the earlier number stays and is shown again.
  if (state.Classify && s->CurrentSegment < s->SegmentCount) state.GroupNumber = state.Classify(*s, s->CurrentSegment);
  state.Texts.GroupNr = state.GroupNumber == NoGroupNumber ? std::string() : std::to_string(state.GroupNumber);
  Show();
}

void ShowAreaSum() {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.AreaSum = SignificantText(double(s->SelectedArea) * AreaFactor(*s), ValueDigits);
    State().Texts.AreaUnit = UnitText(*s, 2);
    Show();
  }
}

void ShowDistances() {
  if (Segmenter* s = ShownSegmenter()) {
    InspectState& state = State();
    state.Texts.Point2Point = Length(state.Distances.Point2Point, *s);
    state.Texts.Seg2SegC = Length(state.Distances.Seg2SegC, *s);
    state.Texts.Seg2SegMax = Length(state.Distances.Seg2SegMax, *s);
    state.Texts.LengthUnit = UnitText(*s, 1);
    Show();
  }
}

void ShowPosition(std::int64_t x, std::int64_t y) {
  if (Segmenter* s = ShownSegmenter()) {
    State().Texts.X = Length(double(x), *s);
    State().Texts.Y = Length(double(y), *s);
    State().Texts.LengthUnit = UnitText(*s, 1);
    // The pixel position is stored, not the scaled text; the serial ties it to this segmentation.
    State().Position = {s, s->SegmentationSerial, x, y};
    Show();
  }
}

void ShowPositionAgain() {
  const Segmenter* s = ShownSegmenter();
  const ShownPosition& p = State().Position;
  // A new segmentation changes the serial, so an outdated position is not shown again.
  if (s && p.Owner == s && p.Serial == s->SegmentationSerial) ShowPosition(p.X, p.Y);
}

void RefreshInspect() {
  Segmenter* s = ShownSegmenter();
  // Without segments the texts stay as they are; ShowNewImage is what empties them.
  if (!s || s->SegmentCount == 0) return;
  ShowFeatureList();
  ShowSegmentCount();
  ShowSelectedCount();
  ShowGroup();
  ShowAreaSum();
  ShowDistances();
}

void ShowNewImage() {
  Segmenter* s = ShownSegmenter();
  if (!s) return;
  InspectTexts& texts = State().Texts;
  texts.Total = std::to_string(s->SegmentCount);
  // Written as 0 whatever SelectedCount holds, and the area sum likewise.
  texts.Selected = std::to_string(0);
  texts.AreaSum = SignificantText(0, ValueDigits);
  texts.AreaUnit.clear();
  texts.FeatureLines.clear();
  texts.FeatureUnits.clear();
  texts.X.clear();
  texts.Y.clear();
  State().Position = {};
  // Which shows them all.
  ShowDistances();
}

void InspectPanelOpened() {
  // This must be a copy: a reference would see its values wiped by the next line. The position is
  // not carried over, so ShowPositionAgain does nothing until ShowPosition runs again.
  const InspectState kept = State();
  State() = InspectState{};
  // The group number and the measured distances belong to the program, not to the window.
  State().GroupNumber = kept.GroupNumber;
  State().Classify = kept.Classify;
  State().Distances = kept.Distances;
  RefreshInspect();
}
