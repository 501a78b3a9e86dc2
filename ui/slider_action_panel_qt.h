// The Slider Action panel: what the trackbar drives (pre-blurring, threshold, grow), the
// "Pixels" option, and the trackbar itself. While the thumb is dragged every movement runs the
// quick preview; the release runs the full analysis. Page and line steps do nothing.
#pragma once

#include "ui/panel_qt.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;

class CSliderActionPanel : public CPanel {
 public:
  explicit CSliderActionPanel(QWidget* owner);
  void Refresh() override;
  // Moves the thumb without notifying anything.
  void SetPosition(int position);
  QSlider* Trackbar() const { return trackbar_; }
  // Beside the trackbar: what its position stands for, while it moves too.
  QLabel* ValueField() const { return value_; }

 private:
  void ShowValue();

  QButtonGroup* modes_;
  QCheckBox* pixels_;
  QSlider* trackbar_;
  QLabel* value_;
};
