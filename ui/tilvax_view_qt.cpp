/*
 * Draws a document's display buffer and turns mouse, wheel, key and menu input into operations on
 * that document. Button and move events set flags in state_, which Mouse hands to HandleMouse and
 * then clears. Sizes flow one way: ComputeLayout fills state_ from the image and screen sizes, and
 * FitFrame and Draw read the result, so Layout has to run before either. Presses, Paste, Reload,
 * Acquire, Undo and Redo first make this document CurrentDocument, so that the panels act on it
 * too.
 */
#include "ui/tilvax_view_qt.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "display/render.h"
#include "document/image_transforms.h"
#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "operations/acquire.h"
#include "operations/document_commands.h"
#include "operations/export_view.h"
#include "operations/history.h"
#include "operations/image_setup.h"
#include "operations/mouse_modes.h"
#include "operations/pick_groups.h"
#include "operations/session.h"
#include "ui/acquire_repeat_qt.h"
#include "ui/command_guard_qt.h"
#include "ui/command_ids.h"
#include "ui/export_dialog_qt.h"

namespace {

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// The Export View dialog: a PNG (or, by its filter or the name's ending, a BMP) beside the
// image, under a name that never offers to overwrite the image itself. Empty when cancelled.
QString ChooseExportFile(QWidget* parent, const std::string& imagePath) {
  const QString png = QStringLiteral("PNG image (*.png)"), bmp = QStringLiteral("BMP image (*.bmp)");
  QFileDialog dialog(parent, QStringLiteral("Export View"));
  dialog.setObjectName(QStringLiteral("ExportViewDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({png, bmp});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // The default suffix is added only to a name typed without an ending, so it has to follow the
  // chosen filter.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, bmp](const QString& filter) {
    dialog.setDefaultSuffix(filter == bmp ? QStringLiteral("bmp") : QStringLiteral("png"));
  });
  const QFileInfo image(QString::fromStdString(imagePath));
  // completeBaseName cuts only the last ending: shot.01.bmp is offered as shot.01-view.png, and a
  // document without a path as view.png.
  const QString name = (imagePath.empty() ? QStringLiteral("view") : image.completeBaseName() + QStringLiteral("-view")) +
                       QStringLiteral(".png");
  dialog.selectFile(imagePath.empty() ? name : image.dir().filePath(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

CTilvaxView::CTilvaxView(CTilvaxDoc* doc, QWidget* frame) : QWidget(frame), doc_(doc) {
  setObjectName(QStringLiteral("TilvaxView"));
  // Without tracking, Qt sends moves only while a button is held, and HandleMouse would miss plain
  // hovering.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

QSize CTilvaxView::sizeHint() const {
  // Until the view is initialised state_ holds no computed display size, so the unzoomed image
  // size stands in.
  if (!doc_->ViewInitialised) return {int(doc_->Seg.Width), int(doc_->Seg.Height)};
  return {state_.DisplayWidth, state_.DisplayHeight};
}

void CTilvaxView::EnsureInitialised() {
  if (doc_->ViewInitialised) return;
  // Set before InitView, because fitting the frame can ask for sizeHint, which gives the zoomed
  // size only once this flag is up.
  doc_->ViewInitialised = true;
  InitView();
}

void CTilvaxView::InitView() {
  ResetViewState(state_, doc_->Seg.Width, doc_->Seg.Height);
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->move(0, 0);
  Layout();
  FitFrame();
  update();
}

void CTilvaxView::Layout() {
  const QSize screen = ScreenSize();
  ComputeLayout(state_, doc_->Seg.Width, doc_->Seg.Height, screen.width(), screen.height());
}

// The frame's decorations are the style's, so the frame is sized from its own size hint
// around the drawn area rather than by fixed margins.
void CTilvaxView::FitFrame() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!frame) return;
  // Tells the frame's layout that sizeHint has changed; adjustSize below relies on the new hint.
  updateGeometry();
  // What the frame adds around the view: a 420x340 frame around a 400x300 view gives 20x40, so a
  // drawn size of 800x600 makes the frame 820x640.
  const QSize margins = frame->size() - size();
  const QSize drawn(state_.DisplayWidth, state_.DisplayHeight);
  if (frame->isVisible() && size().isValid() && !size().isEmpty())
    frame->resize(drawn + margins);
  else
    frame->adjustSize();
  resize(drawn);
}

void CTilvaxView::Refresh() {
  // An uninitialised view gets only the repaint, whose paintEvent then does the full set-up.
  if (doc_->ViewInitialised && doc_->Seg.DisplayBuffer) {
    Layout();
    FitFrame();
  }
  update();
}

void CTilvaxView::paintEvent(QPaintEvent*) {
  EnsureInitialised();
  if (!doc_->Seg.DisplayBuffer) return;
  Layout();
  QPainter painter(this);
  Draw(painter);
}

void CTilvaxView::Draw(QPainter& painter) {
  const Segmenter& s = doc_->Seg;
  if (!s.DisplayBuffer || s.Width == 0 || s.Height == 0) return;
  // QImage wraps the buffer without copying it, so the buffer must stay in place until drawImage
  // returns. RowStride carries any padding between rows.
  const QImage rows(s.DisplayBuffer, int(s.Width), int(s.Height), s.RowStride, QImage::Format_BGR888);
  const ImageRect& source = state_.SourceRect;
  // Given in buffer coordinates, so its Y counts from the bottom row of the picture.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Stored row 0 is the bottom of the picture: draw upside down.
  painter.translate(0, state_.DisplayHeight);
  // With a display height of 300, y becomes 300 - y: stored row 0 lands at the bottom edge and the
  // last row at the top.
  painter.scale(1, -1);
  painter.drawImage(QRectF(0, 0, state_.DisplayWidth, state_.DisplayHeight), rows,
                    QRectF(source.X, source.Y, source.Width, source.Height));
  painter.restore();
}

// Shares Draw with paintEvent, so the copy is scaled and flipped as on screen; without a buffer
// only the background remains.
QImage CTilvaxView::Picture() {
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(palette().window().color());
  if (doc_->Seg.DisplayBuffer) {
    Layout();
    QPainter painter(&picture);
    Draw(painter);
  }
  return picture;
}

void CTilvaxView::Mouse(const QPoint& position) {
  EnsureInitialised();
  // The flags of this one event end with it, also when the operation it started is given up
  // for want of memory: a release left standing would be taken again at the next move.
  struct EndOfEvent {
    ViewState& State;
    ~EndOfEvent() {
      // LeftHeld and RightHeld are left alone, since they last from press to release over many
      // events.
      State.LeftDown = State.RightDown = State.MiddleDown = false;
      State.LeftUp = State.RightUp = State.Moved = false;
    }
  } end{state_};
  RunCommand([&] { HandleMouse(state_, doc_->Seg, position.x(), position.y()); });
}

void CTilvaxView::mousePressEvent(QMouseEvent* event) {
  // The panels act on the document the user last touched.
  CurrentDocument = doc_;
  switch (event->button()) {
    // The held state is also kept in the session, outside this view; the release has to clear
    // both.
    case Qt::LeftButton: state_.LeftHeld = state_.LeftDown = Session().ViewLeftButtonHeld = true; break;
    case Qt::RightButton: state_.RightHeld = state_.RightDown = true; break;
    case Qt::MiddleButton: state_.MiddleDown = true; break;
    default: break;
  }
  Mouse(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

void CTilvaxView::mouseReleaseEvent(QMouseEvent* event) {
  switch (event->button()) {
    // The held flags drop before Mouse runs, so HandleMouse sees LeftUp with LeftHeld already
    // false.
    case Qt::LeftButton: state_.LeftHeld = Session().ViewLeftButtonHeld = false, state_.LeftUp = true; break;
    case Qt::RightButton: state_.RightHeld = false, state_.RightUp = true; break;
    default: break;
  }
  Mouse(event->position().toPoint());
  QWidget::mouseReleaseEvent(event);
}

void CTilvaxView::mouseMoveEvent(QMouseEvent* event) {
  state_.Moved = true;
  Mouse(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

// A notch is 120 eighths of a degree; finer wheels and touchpads add up to whole notches.
void CTilvaxView::wheelEvent(QWheelEvent* event) {
  constexpr int Notch = 120;
  wheelEighths_ += event->angleDelta().y();
  const QPoint at = event->position().toPoint();
  // Three turns of 50 add up to 150: one zoom step, with 30 kept for the next event. A single turn
  // of -240 zooms out twice.
  while (wheelEighths_ >= Notch || wheelEighths_ <= -Notch) {
    // Read before the notch is taken off, as a total of exactly 120 drops to 0 and loses its sign.
    const bool zoomIn = wheelEighths_ > 0;
    wheelEighths_ += zoomIn ? -Notch : Notch;
    EnsureInitialised();
    RunCommand([&] { ZoomByWheel(state_, doc_->Seg, at.x(), at.y(), zoomIn); });
  }
  event->accept();
}

void CTilvaxView::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // A press with a modifier stores 0, which cancels any earlier key; auto-repeat presses change
  // nothing.
  if (!event->isAutoRepeat()) plainKeyPressed_ = plain ? event->key() : 0;
  QWidget::keyPressEvent(event);
}

void CTilvaxView::keyReleaseEvent(QKeyEvent* event) {
  // Only the latest plain press counts: after pressing A then B, releasing A does nothing and
  // releasing B runs its command.
  if (!event->isAutoRepeat() && event->key() == plainKeyPressed_) {
    plainKeyPressed_ = 0;
    if (event->key() == Qt::Key_Escape) EndPickGroups();
    else RunCommand([event] { HandleKey(event->key()); });
  }
  QWidget::keyReleaseEvent(event);
}

bool CTilvaxView::OnCommand(int id) {
  switch (id) {
    case CmdCopy: Copy(); return true;
    case CmdPaste: Paste(); return true;
    case CmdReload: Reload(); return true;
    case CmdAquire: Acquire(); return true;
    case CmdAquireRepeat: CAcquireRepeat::Start(this); return true;
    case CmdUndo: StepHistory(true); return true;
    case CmdRedo: StepHistory(false); return true;
    case CmdExportView: ExportView(); return true;
    case CmdExportSegments: RunExportSegmentsDialog(this, doc_); return true;
    default: return false;
  }
}

// Puts the picture on the clipboard at the view's current size, not the stored image at its own
// size.
void CTilvaxView::Copy() { QGuiApplication::clipboard()->setImage(Picture()); }

void CTilvaxView::Paste() {
  // A command acts on the document of the view it was given to, and the panels follow it.
  CurrentDocument = doc_;
  // When nothing was pasted, the zoom and window stay as they were.
  if (!PasteIntoDocument(*doc_)) return;
  InitView();
}

void CTilvaxView::Acquire() {
  CurrentDocument = doc_;
  // The :: is needed, because the member of the same name hides the free function. A frame of the
  // same size keeps the current zoom, while a new size resets the view.
  switch (::Acquire(*doc_)) {
    case AcquireOutcome::NewSize: InitView(); break;
    case AcquireOutcome::SameSize: Refresh(); break;
    case AcquireOutcome::NoFrame: break;
  }
}

void CTilvaxView::StepHistory(bool back) {
  CurrentDocument = doc_;
  const HistoryOutcome outcome = back ? UndoStep(*doc_) : RedoStep(*doc_);
  // With no step to take, the view state stays untouched, Cropped included.
  if (outcome == HistoryOutcome::Nothing) return;
  if (outcome == HistoryOutcome::NewSize)
    InitView();
  else
    Refresh();
  // A view refuses to rotate a cropped image; whether the image put back is cropped says it.
  state_.Cropped = IsCropped(doc_->Seg);
}

void CTilvaxView::Reload() {
  CurrentDocument = doc_;
  if (!ReloadDocument(*doc_)) return;
  InitView();
  Refresh();
}

void CTilvaxView::ExportView() {
  const QString path = ChooseExportFile(this, doc_->PathName);
  // The free function gets the document and path but nothing of state_, unlike Copy, which takes
  // the view's own picture.
  if (!path.isEmpty()) ::ExportView(*doc_, path.toStdString());
}
