// The Inspect panel: segment counts, the selected area, the group of the current segment,
// the current segment's shown features, the mouse distances and position, the button that
// opens the Properties panel and the "Output File" checkbox. Its read-outs only copy the
// texts the Inspect operations keep. Beside the calibrated read-outs, and in their tooltips
// and those of the list's lines, stands the document's unit name.
#pragma once

#include <array>

#include "ui/panel_qt.h"

class QCheckBox;
class QLabel;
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
  QLabel* areaUnit_ = nullptr;
  // Beside Point2Point, Seg2Seg C., Seg2Seg Max, x and y.
  std::array<QLabel*, 5> lengthUnits_{};
  QCheckBox* outputFile_;
};
