#include "ui/trans_panel_qt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/trans_panel.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

namespace {

QLineEdit* AddEdit(QFormLayout* form, const char* label, TransField field, QWidget* owner) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromUtf8(label));
  FitLineEditTo(edit, {WidestOf4Digits});
  form->addRow(QString::fromUtf8(label), edit);
  QObject::connect(edit, &QLineEdit::textChanged, owner,
                   Command([field](const QString& text) { TransPanelEdit(field, text.toStdString()); }));
  return edit;
}

}  // namespace

CTransPanel::CTransPanel(QWidget* owner) : CPanel(PanelKind::Trans, owner) {
  OpenTransPanel();
  auto* layout = new QVBoxLayout(this);
  inverse_ = new QCheckBox(QString::fromUtf8(TransInverseText), this);
  layout->addWidget(inverse_);
  connect(inverse_, &QCheckBox::clicked, this, Command([this] {
    TransPanelToggleInverse();
    Refresh();
  }));
  auto* group = new QGroupBox(QString::fromUtf8(TransHorizonGroupText), this);
  auto* groupForm = new QFormLayout(group);
  x_ = AddEdit(groupForm, "X", TransField::X, this);
  y_ = AddEdit(groupForm, "Y", TransField::Y, this);
  layout->addWidget(group);
  auto* form = new QFormLayout();
  k_ = AddEdit(form, "K", TransField::K, this);
  layout->addLayout(form);
}

CTransPanel::~CTransPanel() { CloseTransPanel(); }

void CTransPanel::Refresh() {
  const QSignalBlocker blockInverse(inverse_);
  inverse_->setChecked(AppSettings().TransInverse);
  // Setting the text would read it back; the values already are what the text shows.
  const struct { QLineEdit* Edit; TransField Field; } edits[] = {
      {x_, TransField::X}, {y_, TransField::Y}, {k_, TransField::K}};
  for (const auto& e : edits) {
    const QSignalBlocker block(e.Edit);
    const QString text = QString::fromStdString(TransPanelText(e.Field));
    if (e.Edit->text() == text) continue;  // the caret of the user typing stays
    e.Edit->setText(text);
    e.Edit->setCursorPosition(0);
  }
}

// Enter anywhere in the panel is Accept, its default action; an edit passes Enter on.
void CTransPanel::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Keypad Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter or Shift+Enter goes
  // to the base class.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    TransPanelAccept();
    return;
  }
  CPanel::keyPressEvent(event);
}
