// The program's QApplication, the last net under the window's commands. Each command already
// ends an operation that memory ran out under where it entered the operations
// (command_guard_qt.h); one that did not would otherwise carry the exception through Qt's
// event loop and end the program.
#pragma once

#include <QApplication>

class TilvaxApplication : public QApplication {
 public:
  using QApplication::QApplication;

  // Delivers the event; memory running out while it is handled is reported as by a command.
  bool notify(QObject* receiver, QEvent* event) override;
};
