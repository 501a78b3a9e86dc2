// The Distance panel: the colour distance and the threshold type.
#pragma once

#include "ui/panel_qt.h"

class QButtonGroup;

class CDistancePanel : public CPanel {
 public:
  explicit CDistancePanel(QWidget* owner);
  void Refresh() override;

 private:
  QButtonGroup* radios_;  // ids are DistanceRadio values
};
