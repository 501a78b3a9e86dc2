// What the Display Options panel's buttons do, as plain operations. Each button stores one
// code in one of the four style settings and re-renders the current document at once.
// When the panel opens, each group shows checked the button whose code equals its setting
// (none for a contour code of 0, which no button stores).
#pragma once

#include <array>

enum class StyleSetting : int { SelectedInside, SelectedContour, RejectedInside, RejectedContour };

struct DisplayOptionButton {
  StyleSetting Setting;
  const char* Text;  // with its mnemonic
  int Code;
};

// In panel order: the Selected group (Inside, Contour), then the Rejected group.
inline constexpr std::array<DisplayOptionButton, 16> DisplayOptionButtons = {{
    {StyleSetting::SelectedInside, "&Original", 0},
    {StyleSetting::SelectedInside, "&Stratify", 1},
    {StyleSetting::SelectedInside, "&Reddish", 2},
    {StyleSetting::SelectedInside, "&Label", 3},
    {StyleSetting::SelectedContour, "&White", 1},
    {StyleSetting::SelectedContour, "&Black", 2},
    {StyleSetting::SelectedContour, "&Red", 3},
    {StyleSetting::SelectedContour, "&None", 6},
    {StyleSetting::RejectedInside, "&Original", 0},
    {StyleSetting::RejectedInside, "&Stratify", 1},
    {StyleSetting::RejectedInside, "&Grey Sc.", 2},
    {StyleSetting::RejectedInside, "&Grey", 3},
    {StyleSetting::RejectedContour, "&White", 1},
    {StyleSetting::RejectedContour, "&Black", 2},
    {StyleSetting::RejectedContour, "&Blue", 4},
    {StyleSetting::RejectedContour, "&None", 6},
}};

// The setting a group of buttons writes.
int& StyleSettingValue(StyleSetting setting);
// A button press: stores the code, then RenderDisplay on the current document if any.
void PressDisplayOption(StyleSetting setting, int code);
// Whether the button shows checked.
bool DisplayOptionChecked(const DisplayOptionButton& button);
