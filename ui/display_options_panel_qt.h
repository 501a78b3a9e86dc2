// The Display Options panel: inside and contour styles of the selected and the rejected
// segments. Each radio stores its code and redraws the current document at once.
#pragma once

#include <vector>

#include "ui/panel_qt.h"

class QRadioButton;

class CDisplayOptionsPanel : public CPanel {
 public:
  explicit CDisplayOptionsPanel(QWidget* owner);
  void Refresh() override;

 private:
  std::vector<QRadioButton*> buttons_;  // in the order of DisplayOptionButtons
};
