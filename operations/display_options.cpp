/*
 * Stores a pressed button's style in the one of the four style settings its group names, then
 * redraws the current document. Pressing and the checked test reach the setting through the same
 * helpers, so a button shows checked exactly when its style equals the stored one.
 */
#include "operations/display_options.h"

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "operations/publish.h"

namespace {

bool IsInsideSetting(StyleSetting setting) {
  return setting == StyleSetting::SelectedInside || setting == StyleSetting::RejectedInside;
}

// The setting an Inside group writes.
InsideStyle& InsideStyleSetting(StyleSetting setting) {
  // Callers test IsInsideSetting first: a Contour value passed here would fall through to
  // RejectedInsideStyle.
  Settings& settings = AppSettings();
  return setting == StyleSetting::SelectedInside ? settings.SelectedInsideStyle : settings.RejectedInsideStyle;
}

// The setting a Contour group writes.
ContourStyle& ContourStyleSetting(StyleSetting setting) {
  Settings& settings = AppSettings();
  return setting == StyleSetting::SelectedContour ? settings.SelectedContourStyle : settings.RejectedContourStyle;
}

}  // namespace

void PressDisplayOption(const DisplayOptionButton& button) {
  if (IsInsideSetting(button.Setting))
    InsideStyleSetting(button.Setting) = button.Inside;
  else
    ContourStyleSetting(button.Setting) = button.Contour;
  // With no current document the style is stored all the same; only the redraw is skipped.
  if (Segmenter* s = CurrentSegmenter()) ShowDisplay(*s);
}

bool DisplayOptionChecked(const DisplayOptionButton& button) {
  return IsInsideSetting(button.Setting) ? InsideStyleSetting(button.Setting) == button.Inside
                                         : ContourStyleSetting(button.Setting) == button.Contour;
}
