/*
 * Lays out four radio groups from the table DisplayOptionButtons, two in each outer box. A click
 * hands its table entry to PressDisplayOption(), and Refresh() sets each radio from
 * DisplayOptionChecked(). The two sides meet in buttons_, whose index k must stay the index of the
 * same option in the table.
 */
#include "ui/display_options_panel_qt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/display_options.h"
#include "ui/command_guard_qt.h"

CDisplayOptionsPanel::CDisplayOptionsPanel(QWidget* owner) : CPanel(PanelKind::DisplayOptions, owner) {
  auto* layout = new QHBoxLayout(this);
  QGroupBox* outer[2] = {new QGroupBox(QStringLiteral("Selected"), this), new QGroupBox(QStringLiteral("Rejected"), this)};
  QHBoxLayout* outerLayout[2] = {new QHBoxLayout(outer[0]), new QHBoxLayout(outer[1])};
  QVBoxLayout* groupLayout[4] = {};
  QButtonGroup* groups[4] = {};
  for (int g = 0; g < 4; ++g) {
    // Inside and Contour groups, two per outer box.
    auto* box = new QGroupBox(g % 2 == 0 ? QStringLiteral("Inside") : QStringLiteral("Contour"), outer[g / 2]);
    groupLayout[g] = new QVBoxLayout(box);
    groups[g] = new QButtonGroup(box);
    outerLayout[g / 2]->addWidget(box);
  }
  for (const DisplayOptionButton& option : DisplayOptionButtons) {
    // The setting's number picks the group: halved it gives the outer box, and its remainder the
    // inner one, so 3 lands in Rejected, Contour. It must lie from 0 to 3.
    const int g = int(option.Setting);
    auto* radio = new QRadioButton(QString::fromUtf8(option.Text), groups[g]->parent() ? static_cast<QWidget*>(groups[g]->parent()) : this);
    groups[g]->addButton(radio);
    groupLayout[g]->addWidget(radio);
    buttons_.push_back(radio);
    connect(radio, &QRadioButton::clicked, this, Command([option] { PressDisplayOption(option); }));
  }
  layout->addWidget(outer[0]);
  layout->addWidget(outer[1]);
}

void CDisplayOptionsPanel::Refresh() {
  for (std::size_t k = 0; k < buttons_.size(); ++k) {
    QRadioButton* radio = buttons_[k];
    QButtonGroup* group = radio->group();
    // An exclusive group cannot show none checked, which a contour code of 0 asks for.
    group->setExclusive(false);
    radio->setChecked(DisplayOptionChecked(DisplayOptionButtons[k]));
    // Exclusive again before the next click, so that choosing one radio unchecks its neighbours.
    group->setExclusive(true);
  }
}
