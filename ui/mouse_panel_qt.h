// The Mouse panel: six radios choosing the mouse mode of every view.
#pragma once

#include "ui/panel_qt.h"

class QButtonGroup;

class CMousePanel : public CPanel {
 public:
  explicit CMousePanel(QWidget* owner);
  void Refresh() override;

 private:
  QButtonGroup* modes_;
};
