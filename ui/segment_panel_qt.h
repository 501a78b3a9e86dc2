// The Segment panel: the segmentation method radios and the Watershed passes box.
#pragma once

#include "ui/panel_qt.h"

class QButtonGroup;
class QLineEdit;

class CSegmentPanel : public CPanel {
 public:
  explicit CSegmentPanel(QWidget* owner);
  // Shows the method, opens the Slider Action panel if needed, and writes the passes into the
  // box, which counts as an edit of the box and so segments once.
  void Refresh() override;

 private:
  QButtonGroup* methods_;
  QLineEdit* passes_;
};
