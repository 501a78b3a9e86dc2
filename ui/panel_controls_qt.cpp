/*
 * Creates radio groups keyed by setting value, and push buttons, and maps a stored value back to
 * the radio that shows it.
 */
#include "ui/panel_controls_qt.h"

#include <QLayout>
#include <QPushButton>

QButtonGroup* AddRadios(QWidget* owner, QLayout* layout, std::initializer_list<std::pair<const char*, int>> radios) {
  auto* group = new QButtonGroup(owner);
  for (const auto& [text, value] : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), owner);
    // CheckRadio finds the button by this id, so values must be distinct, and not -1, for which Qt
    // assigns an id itself.
    group->addButton(radio, value);
    layout->addWidget(radio);
  }
  return group;
}

void CheckRadio(QButtonGroup* group, int value) {
  if (QAbstractButton* button = group->button(value)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group cannot show "none" while one is checked.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  // Restored so that the next click unchecks the other radios again.
  group->setExclusive(true);
}

QPushButton* MakeButton(const char* text, QWidget* owner) {
  auto* button = new QPushButton(QString::fromUtf8(text), owner);
  button->setAutoDefault(false);
  return button;
}
