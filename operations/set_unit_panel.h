// The Set Unit panel: calibrating the current document's scale UnitLength (s, units per pixel
// side) from any known length, and naming the unit. The Qt panel copies SetUnitReadouts()
// into its edits, calls TypeUnitField / TypeUnitName on every change of an edit's text and
// RefreshSetUnit on Enter (the hidden default "Accept"); nothing else.
//
// Typing sets s at once from the number at the start of the text (at most 10 characters):
//   Units/Pixel v -> s = v              Pixels/Unit v -> s = 1 / v
//   image Units/Width v -> v / width    Units/Heigth v -> v / height
//   Point2Point, Seg2Seg C, Seg2Seg M v -> v / that mouse distance (when it is not 0)
//   Units/Area v -> sqrt(v / Area), segment Units/Width v -> v / Width feature,
//   Units/Length v -> v / Length feature (of a current segment with features)
// Only a finite s above 0 is ever applied: while the user clears a box to type, or types a
// negative number or text, or the divisor is 0, s stays as it was. The unit factors and every
// other read-out follow only at the next refresh.
#pragma once

#include <array>
#include <cstddef>
#include <string>

enum class UnitField : int {
  UnitsPerPixel, PixelsPerUnit, ImageWidth, ImageHeight, Point2Point, Seg2SegC, Seg2SegM,
  SegmentArea, SegmentWidth, SegmentLength,
  Count
};
inline constexpr std::size_t UnitFieldCount = std::size_t(UnitField::Count);

inline constexpr const char* SetUnitCaption = "Set Unit";
inline constexpr const char* UnitNameLabel = "Unit Name";
// The longest unit name, in characters.
inline constexpr std::size_t UnitNameLength = 5;

struct UnitFieldText {
  const char* Group;
  const char* Label;
};
// Indexed by UnitField; fields of one group follow each other.
inline constexpr std::array<UnitFieldText, UnitFieldCount> UnitFieldTexts = {{
    {"Pixel Dimension", "Units/Pixel"},
    {"Pixel Dimension", "Pixels/Unit"},
    {"Image Dimension", "Units/Width"},
    {"Image Dimension", "Units/Heigth"},
    {"Distance By Mouse", "Point2Point"},
    {"Distance By Mouse", "Seg2Seg C"},
    {"Distance By Mouse", "Seg2Seg M"},
    {"Segment Dimension", "Units/Area"},
    {"Segment Dimension", "Units/Width"},
    {"Segment Dimension", "Units/Length"},
}};

struct SetUnitTexts {
  std::array<std::string, UnitFieldCount> Fields;  // indexed by UnitField
  std::string UnitName;
};

// What the panel's edits show now: the last refresh, with what the user typed since.
const SetUnitTexts& SetUnitReadouts();

// On opening and on Accept, for the current document: the unit factors rebuilt from s, every
// quantity in units with 4 significant digits (the three segment ones only with a current
// segment; otherwise they keep their text), the Inspect read-outs, then, with Output File on,
// the statistics report. Without a document the panel shows nothing and nothing changes.
void RefreshSetUnit();
// A new image, or the image back as it was opened: the refresh, without the sizes of a
// segment of the image before.
void RefreshSetUnitForNewImage();
// A panel that has just opened: empty texts, then the refresh.
void SetUnitPanelOpened();
// The user changed the text of an edit: the text is kept as typed and s follows at once.
void TypeUnitField(UnitField field, const std::string& text);
// The unit name of the current document: its first UnitNameLength characters.
void TypeUnitName(const std::string& text);
// Empty texts: the state of a fresh program.
void ResetSetUnitTexts();
