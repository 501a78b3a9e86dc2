#include "tests/gui/gui_fixture.h"

#include <QSettings>
#include <QStandardPaths>
#include <fstream>
#include <string>

#include "document/bmp_writer.h"
#include "tests/test_support.h"

namespace {

// Window titles show the file names, so the process number goes into the folder instead:
// ctest runs the tests in parallel processes that would otherwise write the same files.
std::string GuiTempPath(const std::string& name) { return TempFolder() + "tilvax_gui_" + name; }

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

std::string WriteGreyBitmap(const std::string& name, int width, int height, const std::function<int(int, int)>& grey) {
  const std::size_t stride = 3 * std::size_t(width) + std::size_t(width & 3);
  std::vector<std::uint8_t> rows(stride * std::size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) rows[stride * std::size_t(y) + 3 * std::size_t(x) + std::size_t(k)] = std::uint8_t(grey(x, y));
  const std::string path = GuiTempPath(name);
  EXPECT_TRUE(WriteBmp24(path, rows.data(), std::uint32_t(width), std::uint32_t(height))) << path;
  return path;
}

std::string WriteNonBitmap(const std::string& name) {
  const std::string path = GuiTempPath(name);
  WriteBytes(path, std::vector<std::uint8_t>(64, 'P'));
  return path;
}

void GuiTest::SetUp() {
  // Each case starts with no recent files, whatever ran before it in this process.
  QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tilvax")).remove(QStringLiteral("Recent File List"));
  app_ = std::make_unique<CTilvaxApp>();
  ASSERT_TRUE(app_->StartUp({}));
  Shell().ShowMessage = [this](const std::string& text, const std::string& caption) { Messages.push_back({text, caption}); };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
}

bool GuiTest::StartAgain(const QStringList& files) {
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
