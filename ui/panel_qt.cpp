#include "ui/panel_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

#include "model/panel_registry.h"

QPoint DialogUnitsToPixels(int x, int y) {
  const QFontMetrics metrics(QApplication::font());
  const int unitWidth = metrics.averageCharWidth(), unitHeight = metrics.height();
  return {x * unitWidth / 4, y * unitHeight / 8};
}

CPanel::CPanel(PanelKind kind, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), kind_(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(QString::fromUtf8(PanelRegistry(kind).Caption));
  setObjectName(windowTitle());
}

void CPanel::PlaceRelativeTo(QWidget* owner) {
  const PanelInfo& info = PanelRegistry(kind_);
  const QPoint offset = DialogUnitsToPixels(info.X, info.Y);
  const QPoint size = DialogUnitsToPixels(info.Width, info.Height);
  const QPoint origin = owner ? owner->geometry().topLeft() : QPoint(0, 0);
  resize(size.x(), size.y());
  move(origin + offset);
}

// Not QDialog's close handling, which would only reject (hide) the dialog.
void CPanel::closeEvent(QCloseEvent* event) {
  event->accept();
  if (OnClosed) std::exchange(OnClosed, nullptr)();
}

// A dialog's Escape would only hide it; a panel closes for good so its slot is freed.
void CPanel::reject() { close(); }

// Without a default button a dialog's Enter does nothing; these panels end with it instead,
// except on a focused push button, which Enter presses as everywhere else.
void CPanel::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (closeOnEnter_ && enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
      button->click();
    else
      close();
    return;
  }
  QDialog::keyPressEvent(event);
}
