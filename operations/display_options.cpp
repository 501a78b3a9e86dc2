/*
 * Ties each style group to its field in the shared settings through one lookup that returns a
 * reference, used both to store a pressed code and to decide which button shows checked.
 */
#include "operations/display_options.h"

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "operations/publish.h"

int& StyleSettingValue(StyleSetting setting) {
  Settings& settings = AppSettings();
  switch (setting) {
    case StyleSetting::SelectedInside: return settings.SelectedInsideStyle;
    case StyleSetting::SelectedContour: return settings.SelectedContourStyle;
    case StyleSetting::RejectedInside: return settings.RejectedInsideStyle;
    // Leaves the switch for the final return, so every path yields a valid reference.
    case StyleSetting::RejectedContour: break;
  }
  return settings.RejectedContourStyle;
}

void PressDisplayOption(StyleSetting setting, int code) {
  StyleSettingValue(setting) = code;
  if (Segmenter* s = CurrentSegmenter()) ShowDisplay(*s);
}

bool DisplayOptionChecked(const DisplayOptionButton& button) {
  return StyleSettingValue(button.Setting) == button.Code;
}
