// Runs the GUI tests inside a QApplication. The recent-file list goes to a scratch settings
// directory so the tests never touch the user's own.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryDir settingsHome;
  setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
