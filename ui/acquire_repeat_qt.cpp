#include "ui/acquire_repeat_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <new>

#include "ui/command_guard_qt.h"
#include "ui/tilvax_view_qt.h"
#include "document/current_document.h"
#include "ui/tilvax_view_qt.h"

namespace {
QPointer<CAcquireRepeat> Current;
}

CAcquireRepeat* CAcquireRepeat::Running() { return Current.data(); }

void CAcquireRepeat::Start(CTilvaxView* view) {
  if (Current || !view) return;
  // Parented to the view: closing the document destroys the run with it.
  auto* repeat = new CAcquireRepeat(view);
  Current = repeat;
  // The panels follow the document the frames go into.
  CurrentDocument = view->Document();
  if (!StartAcquireRepeat(*view->Document(), repeat->run_)) {
    repeat->Stop();
    return;
  }
  if (repeat->run_.NewSize) view->InitView();
  qApp->installEventFilter(repeat);
  repeat->timer_.start();
}

CAcquireRepeat::CAcquireRepeat(CTilvaxView* view) : QObject(view), view_(view) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Memory running out under a frame ends the run: the next frame would fare no better.
    try {
      NextFrame();
    } catch (const std::bad_alloc& failure) {
      Stop();
      ReportFailedCommand(failure);
    }
  });
}

void CAcquireRepeat::NextFrame() {
  if (!view_) return Stop();
  CurrentDocument = view_->Document();
  const AcquireOutcome outcome = AcquireRepeatStep(*view_->Document(), run_);
  if (outcome == AcquireOutcome::NewSize)
    view_->InitView();
  else if (outcome == AcquireOutcome::SameSize)
    view_->Refresh();
  if (run_.Finished) Stop();
}

void CAcquireRepeat::Stop() {
  timer_.stop();
  // Stopped by the user: the frames so far are the run's step to undo.
  if (view_ && !run_.Finished) StopAcquireRepeat(*view_->Document(), run_);
  run_.Finished = true;
  qApp->removeEventFilter(this);
  if (Current == this) Current = nullptr;
  deleteLater();
}

bool CAcquireRepeat::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Stop();
    return true;
  }
  // The document window is destroyed only later; its run ends as soon as it is closed.
  if (event->type() == QEvent::Close && view_ && (watched == view_ || watched == view_->parentWidget())) Stop();
  return QObject::eventFilter(watched, event);
}
