/*
 * Shows the slider's job, its position from 0 to 100 and the value that position stands for.
 * Clicks and drags go to the trackbar operations, while Refresh and SetPosition bring the controls
 * in line with the program's state. The value text is worked out anew by ShowValue after each of
 * these, as the same position can mean different values.
 */
#include "ui/slider_action_panel_qt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "model/settings.h"
#include "operations/segment_panels.h"
#include "operations/trackbar.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

CSliderActionPanel::CSliderActionPanel(QWidget* owner) : CPanel(PanelKind::SliderAction, owner) {
  auto* layout = new QHBoxLayout(this);
  modes_ = new QButtonGroup(this);
  auto* blur = new QRadioButton(QStringLiteral("Pre&Blurring"), this);
  auto* grow = new QRadioButton(QStringLiteral("&Grow"), this);
  auto* thresholdBox = new QGroupBox(this);
  auto* thresholdLayout = new QVBoxLayout(thresholdBox);
  auto* threshold = new QRadioButton(QStringLiteral(" &Threshold"), thresholdBox);
  pixels_ = new QCheckBox(QStringLiteral("Pixels"), thresholdBox);
  thresholdLayout->addWidget(threshold);
  thresholdLayout->addWidget(pixels_);
  modes_->addButton(blur, SliderPreBlurring);
  modes_->addButton(grow, SliderGrow);
  // The Threshold radio has another parent than the other two, so Qt would not make them exclusive
  // by itself; the shared group does.
  modes_->addButton(threshold, SliderThreshold);
  auto* radios = new QVBoxLayout;
  radios->addWidget(blur);
  radios->addWidget(grow);
  layout->addLayout(radios);
  layout->addWidget(thresholdBox);
  trackbar_ = new QSlider(Qt::Horizontal, this);
  trackbar_->setObjectName(QStringLiteral("Trackbar"));
  trackbar_->setRange(0, 100);
  trackbar_->setTracking(true);
  // At least a pixel for each of the 101 positions, or the mouse cannot reach them all.
  trackbar_->setMinimumWidth(trackbar_->maximum() + 1 + trackbar_->style()->pixelMetric(QStyle::PM_SliderLength) + 8);
  layout->addWidget(trackbar_, 1);
  value_ = new QLabel(this);
  value_->setObjectName(QStringLiteral("TrackbarValue"));
  // Reserves room for the widest sample, so that the label's changing text does not keep resizing
  // the trackbar.
  int widest = 0;
  for (const char* sample : TrackbarValueSamples)
    widest = std::max(widest, value_->fontMetrics().horizontalAdvance(QString::fromUtf8(sample)));
  value_->setMinimumWidth(widest + value_->fontMetrics().averageCharWidth());
  layout->addWidget(value_);

  connect(modes_, &QButtonGroup::idClicked, this, Command([](int mode) { ChooseSliderMode(mode); }));
  connect(pixels_, &QCheckBox::clicked, this, Command([](bool on) { SetPixelsMode(on); }));
  // sliderMoved comes only while the user drags, so setting the position from code does not count
  // as a drag.
  connect(trackbar_, &QSlider::sliderMoved, this, Command([](int position) { TrackbarDragged(position); }));
  // Letting go need not change the value, and then valueChanged stays silent; the text is
  // therefore renewed here, after the release has been handled.
  connect(trackbar_, &QSlider::sliderReleased, this, Command([this] {
    TrackbarReleased(trackbar_->value());
    ShowValue();
  }));
  // After the move's own slot: the value shown is the one applied (a sigma depends on the image).
  connect(trackbar_, &QSlider::valueChanged, this, [this] { ShowValue(); });
  ShowValue();
}

void CSliderActionPanel::ShowValue() { value_->setText(QString::fromStdString(TrackbarValueText(trackbar_->value()))); }

void CSliderActionPanel::Refresh() {
  const Settings& set = AppSettings();
  CheckRadio(modes_, set.SliderMode);
  // setChecked does not emit clicked, so showing the mode does not set it again.
  pixels_->setChecked(set.PixelsMode);
  trackbar_->setRange(0, 100);
  // While the trackbar sets a selection threshold, it must not be switched to another job.
  for (QAbstractButton* radio : modes_->buttons()) radio->setEnabled(!set.SliderSetsSelection);
  pixels_->setEnabled(!set.SliderSetsSelection);
  // The text can be out of date although the position has not moved, for instance after a change
  // of mode.
  ShowValue();
}

// Moves the trackbar from code without its handlers running. The range limits the position, so 130
// would end up as 100.
void CSliderActionPanel::SetPosition(int position) {
  const QSignalBlocker quiet(trackbar_);
  trackbar_->setValue(position);
  // The blocker also holds back valueChanged, so the text has to be renewed by hand.
  ShowValue();
}
