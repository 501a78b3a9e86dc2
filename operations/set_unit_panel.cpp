/*
 * Converts between the typed lengths of the Set Unit panel and the document's one scale,
 * UnitLength. Typing goes one way: TypeUnitField stores the text, NewScale derives a scale from
 * it, and UnitLength takes it if usable. RefreshSetUnit goes the other way and rewrites the texts
 * from UnitLength, so the other fields lag behind until it runs. The texts live in one static
 * object shared by all these functions.
 */
#include "operations/set_unit_panel.h"

#include <cmath>
#include <limits>
#include <optional>

#include "analysis/number_text.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/edit_decimal.h"
#include "operations/inspect_panel.h"
#include "operations/statistics_output.h"

namespace {

constexpr int PanelDigits = 4;
// The number of characters of an edit's text that are read.
constexpr std::size_t ReadLength = 10;

SetUnitTexts& Texts() {
  static SetUnitTexts texts;
  return texts;
}

std::string& Field(UnitField field) { return Texts().Fields[std::size_t(field)]; }

std::string UnitsText(double value) { return SignificantText(value, PanelDigits); }

// The current segment's features, when there is one.
const SegmentFeatures* CurrentFeatures(const Segmenter& s) {
  // Both bounds matter: the features may not yet cover each segment.
  if (s.CurrentSegment >= s.SegmentCount || s.CurrentSegment >= s.Features.size()) return nullptr;
  return &s.Features[s.CurrentSegment];
}

// v / divisor, or nothing when the divisor is 0 (a measurement not made yet, a thin bar).
std::optional<double> Per(double v, double divisor) {
  if (divisor == 0) return std::nullopt;
  return v / divisor;
}

// Inverts the products RefreshSetUnit shows: a read-out is quantity * scale, so the scale is value
// / quantity. For an image 200 pixels wide, typing 50 into its width gives 0.25, and the next
// refresh shows 4 pixels per unit.
std::optional<double> NewScale(const Segmenter& s, UnitField field, double v) {
  const MouseDistances& d = LastMouseDistances();
  const SegmentFeatures* f = CurrentFeatures(s);
  switch (field) {
    case UnitField::UnitsPerPixel: return v;
    case UnitField::PixelsPerUnit: return Per(1, v);
    case UnitField::ImageWidth: return Per(v, s.Width);
    case UnitField::ImageHeight: return Per(v, s.Height);
    case UnitField::Point2Point: return Per(v, d.Point2Point);
    case UnitField::Seg2SegC: return Per(v, d.Seg2SegC);
    case UnitField::Seg2SegM: return Per(v, d.Seg2SegMax);
    case UnitField::SegmentArea:
      if (!f) return std::nullopt;
      // Area grows with the square of the scale: 100 units for 400 pixels gives 0.25, whose root
      // is 0.5. A negative value yields NaN here, which TypeUnitField rejects.
      if (const auto perArea = Per(v, double((*f)[FeatureArea]))) return std::sqrt(*perArea);
      return std::nullopt;
    case UnitField::SegmentWidth: return f ? Per(v, double((*f)[FeatureWidth])) : std::nullopt;
    case UnitField::SegmentLength: return f ? Per(v, double((*f)[FeatureLength])) : std::nullopt;
    case UnitField::Count: break;
  }
  return std::nullopt;
}

// The first `count` characters of UTF-8 text, a character being a lead byte and its
// continuation bytes.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0, characters = 0;
  while (end < text.size()) {
    // Continuation bytes never reach the counter. The loop stops at the lead byte of the character
    // after the last one allowed, so the cut can't split a character.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == count) break;
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

const SetUnitTexts& SetUnitReadouts() { return Texts(); }

void RefreshSetUnit() {
  Segmenter* s = CurrentSegmenter();
  if (!s) {
    Texts() = SetUnitTexts{};
    RefreshPanelIfOpen(PanelKind::SetUnit);
    return;
  }
  // Comes before the read-outs below are shown, because typing changes UnitLength without touching
  // the factors.
  RebuildUnitFactors(*s);
  const double u = s->UnitLength;
  const MouseDistances& d = LastMouseDistances();
  Field(UnitField::PixelsPerUnit) = UnitsText(1 / u);
  Field(UnitField::UnitsPerPixel) = UnitsText(u);
  Field(UnitField::ImageWidth) = UnitsText(double(s->Width) * u);
  Field(UnitField::ImageHeight) = UnitsText(double(s->Height) * u);
  Field(UnitField::Point2Point) = UnitsText(d.Point2Point * u);
  Field(UnitField::Seg2SegC) = UnitsText(d.Seg2SegC * u);
  Field(UnitField::Seg2SegM) = UnitsText(d.Seg2SegMax * u);
  // Without a current segment these three texts stay as they are; callers that must not show old
  // sizes clear them first.
  if (const SegmentFeatures* f = CurrentFeatures(*s)) {
    Field(UnitField::SegmentArea) = UnitsText(double((*f)[FeatureArea]) * u * u);
    Field(UnitField::SegmentWidth) = UnitsText(double((*f)[FeatureWidth]) * u);
    Field(UnitField::SegmentLength) = UnitsText(double((*f)[FeatureLength]) * u);
  }
  Texts().UnitName = s->UnitName;
  RefreshPanelIfOpen(PanelKind::SetUnit);
  ShowAreaSum();
  ShowDistances();
  ShowPositionAgain();
  ShowFeatureList();
  if (AppSettings().OutputFile) WriteStatisticsReport(*s);
}

void RefreshSetUnitForNewImage() {
  if (!IsPanelOpen(PanelKind::SetUnit)) return;
  // Cleared before the refresh, which would otherwise leave the previous image's sizes standing
  // when no segment is current.
  for (UnitField field : {UnitField::SegmentArea, UnitField::SegmentWidth, UnitField::SegmentLength}) Field(field).clear();
  RefreshSetUnit();
}

void SetUnitPanelOpened() {
  ResetSetUnitTexts();
  RefreshSetUnit();
}

void TypeUnitField(UnitField field, const std::string& text) {
  // Count is one past the last field and would index outside the array.
  if (field == UnitField::Count) return;
  // Kept before any check, so unusable text stays in the box while the scale keeps its last good
  // value.
  Field(field) = text;
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  const std::optional<double> scale = NewScale(*s, field, ParseLeadingDecimal(text, ReadLength));
  // UnitLength is a float: a scale that only a double can hold is as unusable as infinity,
  // and one that rounds to 0 would make every read-out 0.
  if (!scale || !std::isfinite(*scale) || *scale <= 0 || *scale > double(std::numeric_limits<float>::max())) return;
  const float applied = float(*scale);
  if (applied > 0) s->UnitLength = applied;
}

void TypeUnitName(const std::string& text) {
  // The document gets the shortened name too, so the next refresh reads back the same text.
  Texts().UnitName = FirstCharacters(text, UnitNameLength);
  if (Segmenter* s = CurrentSegmenter()) s->UnitName = Texts().UnitName;
}

void ResetSetUnitTexts() { Texts() = SetUnitTexts{}; }
