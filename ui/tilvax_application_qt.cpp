/*
 * Catches std::bad_alloc around Qt's event delivery, reports it and returns the event as handled.
 */
#include "ui/tilvax_application_qt.h"

#include <new>

#include "ui/command_guard_qt.h"

bool TilvaxApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc& failure) {
    ReportFailedCommand(failure);
    return true;
  }
}
