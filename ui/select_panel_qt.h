// The Select panel: the ten selection criteria (enable, Over or Under, and a Set button or a
// threshold box), and the All, None and Revert buttons. A criterion's radios and its Set
// button or box are enabled only while the criterion is.
#pragma once

#include <array>

#include "operations/select_panel.h"
#include "ui/panel_qt.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;

class CSelectPanel : public CPanel {
 public:
  explicit CSelectPanel(QWidget* owner);
  void Refresh() override;

 private:
  struct Row {
    QCheckBox* Enable = nullptr;
    QAbstractButton* Over = nullptr;
    QAbstractButton* Under = nullptr;
    QWidget* Extra = nullptr;    // the Set button or the threshold box, if any
    QLineEdit* Box = nullptr;
  };
  void ShowRow(std::size_t row);

  std::array<Row, SelectPanelRows.size()> rows_;
};
