/*
 * Shows two boxes of three radios in one button group, with ids running from 0 to 5 across both
 * boxes and cast straight to DistanceRadio. A click goes to ChooseDistanceSetting(), and Refresh()
 * then marks the radios from the settings.
 */
#include "ui/distance_panel_qt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/distance_panel.h"
#include "ui/command_guard_qt.h"

CDistancePanel::CDistancePanel(QWidget* owner) : CPanel(PanelKind::Distance, owner) {
  auto* layout = new QVBoxLayout(this);
  radios_ = new QButtonGroup(this);
  radios_->setExclusive(false);  // two independent triples; the settings decide what is checked
  const struct { const char* Title; int First; } boxes[] = {{DistanceMeasureBoxText, 0}, {ThresholdTypeBoxText, 3}};
  for (const auto& box : boxes) {
    auto* group = new QGroupBox(QString::fromUtf8(box.Title), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (int k = box.First; k < box.First + 3; ++k) {
      auto* radio = new QRadioButton(QString::fromUtf8(DistanceRadioTexts[std::size_t(k)]), group);
      radio->setAutoExclusive(false);
      radios_->addButton(radio, k);
      groupLayout->addWidget(radio);
    }
    layout->addWidget(group);
  }
  connect(radios_, &QButtonGroup::idClicked, this, Command([this](int radio) {
    // With exclusivity off, a click flips just the radio pressed, even one already checked, so
    // Refresh() must follow to bring both triples back in line with the settings.
    ChooseDistanceSetting(DistanceRadio(radio));
    Refresh();
  }));
}

void CDistancePanel::Refresh() {
  for (QAbstractButton* radio : radios_->buttons())
    radio->setChecked(IsDistanceRadioChecked(DistanceRadio(radios_->id(radio))));
}
