// The program's QApplication: the one place every command of the window comes in through,
// and so the place where an operation that memory ran out under ends. Qt cannot carry an
// exception through its event loop, so none may leave an event handler.
#pragma once

#include <QApplication>

class TilvaxApplication : public QApplication {
 public:
  using QApplication::QApplication;

  // Delivers the event; when memory runs out while it is handled (or a step is refused for
  // want of it), the operation has already left its document whole (operations/memory_guard.h),
  // and the user is told in a message box, after which every view and open panel shows what
  // is there now.
  bool notify(QObject* receiver, QEvent* event) override;
};
