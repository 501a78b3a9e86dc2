// What the Select panel's controls do, as plain operations; the panel window only wires
// its controls to these and reads the settings back when it opens.
//
// Every criterion row has a checkbox (toggles Enabled), an Over / Under radio pair, and
// either an edit box (Is Hole, Has Hole), a Set button (the slider routing code) or nothing
// (Border). The radios and the Set button or edit box are enabled only while the criterion is.
// All settings live in AppSettings(), so closing and reopening the panel keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One row of the panel, in the order the panel shows them (TOPOLOGY, SHAPE, SIZE, then
// Tresh and Border). Control ids are those of the panel's layout; 0 where a row has no such
// control.
struct SelectPanelRow {
  const char* Text;    // the checkbox text, with its mnemonic
  int Criterion;       // index into AppSettings().SelectCriteria
  int CheckboxId, OverRadioId, UnderRadioId;
  int EditId;          // the threshold edit box (Is Hole, Has Hole)
  bool DigitsOnly;     // the edit box accepts only digits (Is Hole)
  int SetButtonId;     // the Set button
  int SliderCode;      // the routing code of the Set button, -1 without one
};

inline constexpr std::array<SelectPanelRow, 10> SelectPanelRows = {{
    {"&Is Hole", 0, 1018, 1051, 1052, 1073, true, 0, -1},
    {"&Has Hole", 1, 1019, 1053, 1054, 1074, false, 0, -1},
    {"&Elliptic", 3, 1024, 1058, 1059, 0, false, 1030, 0},
    {"&Rect", 4, 1025, 1060, 1061, 0, false, 1031, 1},
    {"&Aspect", 2, 1026, 1062, 1063, 0, false, 1032, 2},
    {"&Area", 5, 1027, 1064, 1065, 0, false, 1033, 3},
    {"&Width", 7, 1028, 1066, 1067, 0, false, 1034, 5},
    {"&Length", 6, 1029, 1068, 1069, 0, false, 1035, 4},
    {"&Tresh", 8, 1036, 1070, 1071, 0, false, 1037, 6},
    {"&Border", 9, 1020, 1056, 1057, 0, false, 0, -1},
}};

// The All / None / Revert row.
inline constexpr int SelectAllButtonId = 1021, SelectNoneButtonId = 1022, SelectRevertButtonId = 1023;

// Checkbox: toggles the criterion and reselects. Afterwards the panel re-reads
// SelectPanelRowControlsEnabled for that row.
void SelectPanelToggle(int criterion);
// Over radio (over = true) or Under radio (over = false): stores Over and reselects.
void SelectPanelSetOver(int criterion, bool over);
// Is Hole / Has Hole edit box text changed: the leading integer of the first 10 characters
// becomes the threshold (a minus sign wraps to a large unsigned value, no digits give 0);
// reselects only when the stored value is not 0.
void SelectPanelEditThreshold(int criterion, std::string_view text);
// A Set button: enters slider routing with the button's code; nothing without a document.
void SelectPanelSet(int sliderCode);
// The All / None / Revert buttons on the current document; nothing without one.
void SelectPanelAll();
void SelectPanelNone();
void SelectPanelRevert();

// What the panel shows on opening.
bool SelectPanelRowControlsEnabled(int criterion);
std::string SelectPanelThresholdText(int criterion);
// The unsigned value an edit box text stands for (see SelectPanelEditThreshold).
std::uint32_t ParseThresholdText(std::string_view text);
