// The Tilvax program: the application object, then the main window with the file named on
// the command line open.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "document/fake_camera.h"
#include "document/image_decoder.h"
#include "operations/acquire.h"
#include "operations/memory_guard.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_application_qt.h"

namespace {

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Cuts a colour photograph into segments, measures them and writes the chosen ones as an HTML "
      "image map or an SVG drawing."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("image"),
                               QString::fromStdString("A " + ReadableFormatList("or") + " file to open."),
                               QStringLiteral("[image]"));
}

// Qt's own spellings of the two options that print and exit.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int k = 1; k < argc; ++k)
    for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
      if (std::strcmp(argv[k], option) == 0) return true;
  return false;
}

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("tilvax"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TILVAX_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version are answered without opening the window system, so they work where
  // there is no display.
  if (AsksForHelpOrVersion(argc, argv)) {
    QCoreApplication plain(argc, argv);
    NameTheProgram();
    QCommandLineParser parser;
    Describe(parser);
    parser.process(plain);
  }
  TilvaxApplication platform(argc, argv);
  NameTheProgram();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tilvax.png")));
  QCommandLineParser parser;
  Describe(parser);
  parser.process(platform);  // the platform's own options (-platform, -style ...) are gone by now
  // A camera for trying Acquire without one: the BMP files TILVAX_FAKE_CAMERA lists.
  if (const char* fake = std::getenv("TILVAX_FAKE_CAMERA")) {
    std::string bad;
    if (auto factory = FakeCameraFromFileList(fake, bad))
      SetCameraBackendFactory(*factory);
    else
      std::fprintf(stderr, "tilvax: TILVAX_FAKE_CAMERA: %s\n", bad.c_str());
  }
  CTilvaxApp app;
  // Before the event loop runs, nothing else would catch memory running out.
  try {
    if (!app.StartUp(parser.positionalArguments())) return 1;
  } catch (const std::bad_alloc& failure) {
    ShowOutOfMemory(failure);
    return 1;
  }
  return QApplication::exec();
}
