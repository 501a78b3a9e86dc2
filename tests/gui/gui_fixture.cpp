#include "tests/gui/gui_fixture.h"

#include <QSettings>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "tests/image_kit.h"
#include "tests/test_support.h"

// Window titles show the file names, so the process number goes into the folder (TempFolder)
// instead: ctest runs the tests in parallel processes that would otherwise write the same files.
std::string WriteGreyBitmap(const std::string& name, int width, int height, const std::function<int(int, int)>& grey) {
  const std::string path = TempPath("gui_" + name);
  EXPECT_TRUE(WriteGreyBmp(path, std::uint32_t(width), std::uint32_t(height),
                           [&grey](std::uint32_t x, std::uint32_t y) { return std::uint8_t(grey(int(x), int(y))); }))
      << path;
  return path;
}

std::string WriteNonBitmap(const std::string& name) { return WriteTempFile("gui_" + name, std::vector<std::uint8_t>(64, 'P')); }

void GuiTest::SetUp() {
  // Each case starts with no recent files, whatever ran before it in this process.
  QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tilvax")).remove(QStringLiteral("Recent File List"));
  app_ = std::make_unique<CTilvaxApp>();
  ASSERT_TRUE(app_->StartUp({}));
  Shell().ShowMessage = [this](const std::string& text, const std::string& caption) { Messages.push_back({text, caption}); };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
}

bool GuiTest::StartAgain(const QStringList& files) {
  // Released first, because assigning the new instance directly would build it while the old one
  // still exists.
  app_.reset();
  QApplication::processEvents();
  ResetSettings();
  app_ = std::make_unique<CTilvaxApp>();
  const bool started = app_->StartUp(files);
  Shell().ShowMessage = [this](const std::string& text, const std::string& caption) { Messages.push_back({text, caption}); };
  return started;
}

void GuiTest::TearDown() {
  app_.reset();
  QApplication::processEvents();
}

CChildFrame* GuiTest::Open(const std::string& path) {
  CChildFrame* frame = App().OpenDocumentFile(QString::fromStdString(path));
  QApplication::processEvents();
  return frame;
}

std::string GuiTest::SquaresImage(const std::string& name, int width, int height) {
  return WriteGreyBitmap(name, width, height, [](int x, int y) { return (x / 10) % 2 == 1 && (y / 10) % 2 == 1 ? 220 : 30; });
}
