// The "Message" panel: what to do while colour groups are being picked.
#pragma once

#include "ui/panel_qt.h"

class CMessagePanel : public CPanel {
 public:
  explicit CMessagePanel(QWidget* owner);
};
