// The Connect panel: six push buttons, each storing its Connect mode and joining the current
// document's segments at once; the three nearest-neighbour modes stand in one group box.
#pragma once

#include "ui/panel_qt.h"

class CConnectPanel : public CPanel {
 public:
  explicit CConnectPanel(QWidget* owner);
};
