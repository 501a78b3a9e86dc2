#include "ui/panel_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "ui/panel_registry.h"

QPoint DialogUnitsToPixels(int x, int y) {
  const QFontMetrics metrics(QApplication::font());
  const int unitWidth = metrics.averageCharWidth(), unitHeight = metrics.height();
  return {x * unitWidth / 4, y * unitHeight / 8};
}

CPanel::CPanel(PanelKind kind, QWidget* owner)
    // Only a title and a close box: the panels are neither minimised nor maximised, and the
    // title bar's room goes to the caption.
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      kind_(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(QString::fromUtf8(PanelRegistry(kind).Caption));
  setObjectName(windowTitle());
}

QRect KeepInside(QRect frame, const QRect& area) {
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  return frame;
}

namespace {

QMargins FrameMarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

QMargins Larger(const QMargins& a, const QMargins& b) {
  return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
          std::max(a.bottom(), b.bottom())};
}

}  // namespace

QMargins CPanel::FrameMargins() const {
  const QMargins known = FrameMarginsOf(this);
  if (!known.isNull()) return known;
  const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight), border = title / 4;
  QMargins margins(border, title, border, border);
  if (const QWidget* owner = parentWidget()) margins = Larger(margins, FrameMarginsOf(owner->window()));
  return margins;
}

QRect CPanel::FrameRect() const {
  if (!FrameMarginsOf(this).isNull()) return frameGeometry();
  // Not framed yet: the frame will start where the window was moved to, a window's position
  // being its frame's.
  const QMargins m = FrameMargins();
  return QRect(pos(), size() + QSize(m.left() + m.right(), m.top() + m.bottom()));
}

int CPanel::CaptionWidth() const {
  QFont title = QApplication::font();
  title.setBold(true);
  // The icon and the buttons with the gaps around them: window managers that draw minimise
  // and maximise buttons too, whatever the panel asks for, need about six title bar heights.
  return QFontMetrics(title).horizontalAdvance(windowTitle()) + 6 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

QSize CPanel::MinimumFrameSize() const {
  const QMargins m = FrameMargins();
  const QSize client = minimumSizeHint().expandedTo(QSize(CaptionWidth(), 0)).expandedTo(minimumSize());
  return client + QSize(m.left() + m.right(), m.top() + m.bottom());
}

namespace {

// Every panel must find room beside all the others on a 1280 x 800 screen, so their layouts
// keep tighter margins and spacing than the style's dialog defaults. Layouts without margins
// (rows inside a form, layouts nested in others) stay as they are.
void CompactLayouts(QWidget* panel) {
  constexpr int Margin = 4, Spacing = 3;
  for (QLayout* layout : panel->findChildren<QLayout*>()) {
    if (layout->spacing() != 0) layout->setSpacing(Spacing);
    if (!layout->contentsMargins().isNull()) layout->setContentsMargins(Margin, Margin, Margin, Margin);
  }
}

}  // namespace

void CPanel::PrepareSize() {
  if (!compacted_) {
    CompactLayouts(this);
    compacted_ = true;
  }
  const PanelInfo& info = PanelRegistry(kind_);
  const QPoint size = DialogUnitsToPixels(info.Width, info.Height);
  if (layout()) layout()->activate();
  resize(QSize(size.x(), size.y()).expandedTo(minimumSizeHint()).expandedTo(QSize(CaptionWidth(), 0)));
}

QRect CPanel::PreferredFrame(const QWidget* owner) const {
  const PanelInfo& info = PanelRegistry(kind_);
  const QPoint offset = DialogUnitsToPixels(info.X, info.Y);
  const QPoint origin = owner ? owner->geometry().topLeft() : QPoint(0, 0);
  return QRect(origin + offset, FrameRect().size());
}

void CPanel::PlaceFrame(const QRect& frame) {
  const QMargins m = FrameMargins();
  resize(frame.marginsRemoved(m).size());
  // A window's position is its frame's.
  move(frame.topLeft());
}

// Until the window manager has framed a panel its frame is unknown; then the owner's frame,
// or a title bar of the style's height and borders a quarter of that (what common window
// managers add), whichever is larger, stands in for it (FrameMargins, FrameRect).
void CPanel::KeepFrameOnScreen() {
  QWidget* owner = parentWidget();
  QScreen* screen = owner ? owner->screen() : this->screen();
  if (!screen) return;
  const QRect frame = FrameRect();
  const QRect placed = KeepInside(frame, screen->availableGeometry());
  if (placed != frame) move(pos() + (placed.topLeft() - frame.topLeft()));
}

// The layout may have grown the panel beyond its registry size as it was shown.
void CPanel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepFrameOnScreen();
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
