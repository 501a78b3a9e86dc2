// What the Display Options panel's buttons do, as plain operations. Each button stores one
// style in one of the four style settings and re-renders the current document at once.
// When the panel opens, each group shows checked the button whose style equals its setting
// (none for ContourStyle::NoContour, which no button stores).
#pragma once

#include <array>

#include "model/display_styles.h"

enum class StyleSetting : int { SelectedInside, SelectedContour, RejectedInside, RejectedContour };

// One button: an inside style for the two Inside groups, a contour style for the two Contour
// groups; the other field is not read.
struct DisplayOptionButton {
  StyleSetting Setting;
  const char* Text;  // with its mnemonic
  InsideStyle Inside = InsideStyle::Original;
  ContourStyle Contour = ContourStyle::NoContour;

  constexpr DisplayOptionButton(StyleSetting setting, const char* text, InsideStyle inside)
      : Setting(setting), Text(text), Inside(inside) {}
  constexpr DisplayOptionButton(StyleSetting setting, const char* text, ContourStyle contour)
      : Setting(setting), Text(text), Contour(contour) {}
};

// In panel order: the Selected group (Inside, Contour), then the Rejected group.
inline constexpr std::array<DisplayOptionButton, 16> DisplayOptionButtons = {{
    {StyleSetting::SelectedInside, "&Original", InsideStyle::Original},
    {StyleSetting::SelectedInside, "&Stratify", InsideStyle::Stratify},
    {StyleSetting::SelectedInside, "&Reddish", InsideStyle::Reddish},
    {StyleSetting::SelectedInside, "&Label", InsideStyle::Label},
    {StyleSetting::SelectedContour, "&White", ContourStyle::White},
    {StyleSetting::SelectedContour, "&Black", ContourStyle::Black},
    {StyleSetting::SelectedContour, "&Red", ContourStyle::Red},
    {StyleSetting::SelectedContour, "&None", ContourStyle::None},
    {StyleSetting::RejectedInside, "&Original", InsideStyle::Original},
    {StyleSetting::RejectedInside, "&Stratify", InsideStyle::Stratify},
    {StyleSetting::RejectedInside, "&Grey Sc.", InsideStyle::GreyScale},
    {StyleSetting::RejectedInside, "&Grey", InsideStyle::Grey},
    {StyleSetting::RejectedContour, "&White", ContourStyle::White},
    {StyleSetting::RejectedContour, "&Black", ContourStyle::Black},
    {StyleSetting::RejectedContour, "&Blue", ContourStyle::Blue},
    {StyleSetting::RejectedContour, "&None", ContourStyle::None},
}};

// A button press: stores the button's style, then RenderDisplay on the current document if any.
void PressDisplayOption(const DisplayOptionButton& button);
// Whether the button shows checked.
bool DisplayOptionChecked(const DisplayOptionButton& button);
