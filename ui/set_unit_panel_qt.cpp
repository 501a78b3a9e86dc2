/*
 * Builds the grouped number edits from the UnitFieldTexts table, plus an edit for the unit's name.
 * Typing goes out through TypeUnitField and TypeUnitName, and Refresh writes the current read-outs
 * back into the same edits. The field number k links the table, the edits and the read-outs, so
 * all three must keep the same order.
 */
#include "ui/set_unit_panel_qt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>

#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

namespace {

// Rewriting an unchanged text would move the cursor of the edit being typed in; a new value
// is shown from its start, so a long one loses its end rather than its first digits.
void SetText(QLineEdit* edit, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (edit->text() == shown) return;
  edit->setText(shown);
  edit->setCursorPosition(0);
  // Lets the whole value be read when the edit is too narrow for it.
  edit->setToolTip(shown);
}

}  // namespace

// The field is used as an index unchecked, so it must be below UnitFieldCount.
QString UnitFieldObjectName(UnitField field) {
  const UnitFieldText& text = UnitFieldTexts[std::size_t(field)];
  return QString::fromUtf8(text.Group) + QLatin1Char(':') + QString::fromUtf8(text.Label);
}

CSetUnitPanel::CSetUnitPanel(QWidget* owner) : CPanel(PanelKind::SetUnit, owner) {
  auto* layout = new QVBoxLayout(this);
  QFormLayout* form = nullptr;
  const char* group = nullptr;
  for (std::size_t k = 0; k < UnitFieldCount; ++k) {
    const UnitFieldText& text = UnitFieldTexts[k];
    // A new box starts whenever the group's text differs from that of the field before, so the
    // fields of a group must stand together in the table; a group that came back later would get a
    // second box.
    if (!group || std::strcmp(group, text.Group) != 0) {
      group = text.Group;
      auto* box = new QGroupBox(QString::fromUtf8(group), this);
      form = new QFormLayout(box);
      layout->addWidget(box);
    }
    auto* edit = new QLineEdit(this);
    edit->setObjectName(UnitFieldObjectName(UnitField(k)));
    FitLineEditTo(edit, {WidestOf4Digits});
    form->addRow(QString::fromUtf8(text.Label), edit);
    // textEdited fires for the user's typing but not for setText, so Refresh needs no signal
    // blocker here.
    connect(edit, &QLineEdit::textEdited, this,
            Command([k](const QString& typed) { TypeUnitField(UnitField(k), typed.toStdString()); }));
    fields_[k] = edit;
  }
  auto* nameForm = new QFormLayout;
  unitName_ = new QLineEdit(this);
  unitName_->setObjectName(QString::fromUtf8(UnitNameLabel));
  unitName_->setMaxLength(int(UnitNameLength));
  nameForm->addRow(QString::fromUtf8(UnitNameLabel), unitName_);
  layout->addLayout(nameForm);
  connect(unitName_, &QLineEdit::textEdited, this, Command([](const QString& typed) { TypeUnitName(typed.toStdString()); }));
}

void CSetUnitPanel::Opened() { SetUnitPanelOpened(); }

void CSetUnitPanel::Refresh() {
  const SetUnitTexts& texts = SetUnitReadouts();
  for (std::size_t k = 0; k < UnitFieldCount; ++k) SetText(fields_[k], texts.Fields[k]);
  SetText(unitName_, texts.UnitName);
}

// Enter is the hidden default "Accept": the panel stays open and shows the consequences.
void CSetUnitPanel::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys count.
  // With Shift, Ctrl or Alt held, the key goes on to CPanel.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    RefreshSetUnit();
    return;
  }
  CPanel::keyPressEvent(event);
}
