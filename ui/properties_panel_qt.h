// The Properties panel: the 34 feature labels in a multiple-selection list and an OK button
// that applies the choice and closes the panel. It has no close box; Escape does nothing
// (its Cancel is hidden and disabled) and Enter presses OK.
#pragma once

#include "ui/panel_qt.h"

class QListWidget;

class CPropertiesPanel : public CPanel {
 public:
  explicit CPropertiesPanel(QWidget* owner);
  void Refresh() override;

 protected:
  void reject() override {}

 private:
  void Accept();

  QListWidget* list_;
};
