// The Set Unit panel: four groups of number edits and the "Unit Name" edit. Every edit passes
// each change of its text to the Set Unit operations at once; Enter is the panel's Accept,
// which refreshes every quantity and the read-outs that depend on the scale. The panel shows
// no buttons and keeps no values of its own.
#pragma once

#include <array>

#include "operations/set_unit_panel.h"
#include "ui/panel_qt.h"

class QLineEdit;

class CSetUnitPanel : public CPanel {
 public:
  explicit CSetUnitPanel(QWidget* owner);
  void Opened() override;
  void Refresh() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::array<QLineEdit*, UnitFieldCount> fields_{};
  QLineEdit* unitName_ = nullptr;
};

// The object name of a field's edit: its group and label ("Image Dimension:Units/Width"), as
// two groups share the label "Units/Width".
QString UnitFieldObjectName(UnitField field);
