// The Tilvax program: the application object, then the main window with the file named on
// the command line open.
#include <QApplication>

#include <cstdlib>
#include <string>

#include "document/fake_camera.h"
#include "operations/acquire.h"
#include "ui/tilvax_app_qt.h"

int main(int argc, char** argv) {
  QApplication platform(argc, argv);
  // A camera for trying Acquire without one: the BMP files TILVAX_FAKE_CAMERA lists.
  if (const char* fake = std::getenv("TILVAX_FAKE_CAMERA")) {
    std::string bad;
    if (auto factory = FakeCameraFromFileList(fake, bad)) SetCameraBackendFactory(*factory);
  }
  CTilvaxApp app;
  QStringList files = QApplication::arguments();
  files.removeFirst();
  if (!app.StartUp(files)) return 1;
  return QApplication::exec();
}
