// Runs the GUI tests inside the program's QApplication. The recent-file list goes to a
// scratch settings directory so the tests never touch the user's own.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "ui/tilvax_application_qt.h"

int main(int argc, char** argv) {
  QTemporaryDir settingsHome;
  setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TilvaxApplication app(argc, argv);  // the program's own, which reports running out of memory
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
