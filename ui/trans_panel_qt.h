// The Trans panel: the "Inverse" box, the X and Y edits of the "Center of Horizon" group and
// the K edit. Enter applies the perspective (Accept); the panel shows no buttons.
#pragma once

#include "ui/panel_qt.h"

class QCheckBox;
class QLineEdit;

class CTransPanel : public CPanel {
 public:
  explicit CTransPanel(QWidget* owner);
  ~CTransPanel() override;
  // Shows the values and the Inverse setting.
  void Refresh() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCheckBox* inverse_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* k_;
};
