#include "ui/panel_controls_qt.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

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

// What QLineEdit's own size hint adds around its text: the 2-pixel inner margin on each side,
// the text and contents margins, and the style's frame.
int LineEditWidthFor(const QLineEdit* edit, const QString& text) {
  constexpr int InnerMargin = 2;
  const QMargins t = edit->textMargins(), c = edit->contentsMargins();
  const int inner = edit->fontMetrics().horizontalAdvance(text) + 2 * InnerMargin + t.left() + t.right() + c.left() + c.right();
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->fontMetrics().height()), edit);
  // One character more: the caret's room, and a font that hints slightly wider on screen.
  return size.width() + edit->fontMetrics().averageCharWidth();
}

void FitLineEditTo(QLineEdit* edit, std::initializer_list<const char*> samples) {
  int width = 0;
  for (const char* sample : samples) width = std::max(width, LineEditWidthFor(edit, QString::fromUtf8(sample)));
  edit->setMinimumWidth(width);
}

void ShowReadout(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
  edit->setCursorPosition(0);
  edit->setToolTip(text);
}

QPushButton* MakeButton(const char* text, QWidget* owner) {
  auto* button = new QPushButton(QString::fromUtf8(text), owner);
  button->setAutoDefault(false);
  return button;
}
