// The Inspect panel: segment counts, the selected area, the group of the current segment,
// the current segment's shown features, the mouse distances and position, the button that
// opens the Properties panel and the "Output File" checkbox. Its read-outs only copy the
// texts the Inspect operations keep.
#pragma once

#include "ui/panel_qt.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

class CInspectPanel : public CPanel {
 public:
  explicit CInspectPanel(QWidget* owner);
  void Opened() override;
  void Refresh() override;

 private:
  QLineEdit *total_, *selected_, *areaSum_, *groupNr_;
  QLineEdit *point2Point_, *seg2SegC_, *seg2SegMax_;
  QLineEdit *x_, *y_;
  QListWidget* features_;
  QCheckBox* outputFile_;
};
