// The Tilvax program: the application object, then the main window with the file named on
// the command line open.
#include <QApplication>

#include "ui/tilvax_app_qt.h"

int main(int argc, char** argv) {
  QApplication platform(argc, argv);
  CTilvaxApp app;
  QStringList files = QApplication::arguments();
  files.removeFirst();
  if (!app.StartUp(files)) return 1;
  return QApplication::exec();
}
