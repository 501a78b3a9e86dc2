// File > Export View writes the displayed segmentation through the program's image writer:
// a PNG unless the name chosen ends otherwise, the status bar saying what was written, and a
// failure shown in a box that leaves the old file alone.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "document/decoded_block.h"
#include "document/image_decoder.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"

namespace {

// What the Export View dialog offered and how it was answered.
struct DialogAnswer {
  QString Offered;  // the file it suggested
  bool Shown = false;
};

// Answers the Export View dialog as soon as it is up: with `path`, or Cancel when empty.
void AnswerExportDialog(const QString& path, DialogAnswer& answer) {
  QTimer::singleShot(0, [path, &answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("ExportViewDialog")) return;
    answer.Shown = true;
    answer.Offered = dialog->selectedFiles().value(0);
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(path);
    // QFileDialog::accept (protected, reached through QDialog) checks the name as the OK button does.
    static_cast<QDialog*>(dialog)->accept();
  });
}

// The window's display buffer, rows and padding as the view draws them.
std::string DisplayRows(const CChildFrame& window) {
  const Segmenter& s = window.Document()->Seg;
  return {reinterpret_cast<const char*>(s.DisplayBuffer), std::size_t(s.RowStride) * s.Height};
}

std::string DecodedRows(const std::string& path) {
  const DecodedImage decoded = DecodeImageFile(path, 0);
  if (!decoded.Block) return {};
  return {decoded.Block->begin() + BitmapInfoHeaderSize, decoded.Block->end()};
}

QAction* FileMenuEntry(CMainFrame& frame, int id) {
  for (QAction* menu : frame.menuBar()->actions())
    if (menu->menu() != nullptr && menu->text() == QStringLiteral("&File"))
      for (QAction* entry : menu->menu()->actions())
        if (entry == frame.CommandAction(id)) return entry;
  return nullptr;
}

class ExportViewTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    image_ = SquaresImage("export_squares.bmp", 45, 30);  // rows of 135 bytes and one of padding
    window_ = Open(image_);
    ASSERT_NE(window_, nullptr);
  }

  // Chooses File > Export View and answers its dialog with `path`.
  DialogAnswer Export(const std::string& path) {
    DialogAnswer answer;
    AnswerExportDialog(QString::fromStdString(path), answer);
    QAction* entry = FileMenuEntry(*Frame(), CmdExportView);
    EXPECT_NE(entry, nullptr) << "no Export View in the File menu";
    if (entry != nullptr) entry->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(answer.Shown);
    return answer;
  }

  QString Status() const { return Frame()->statusBar()->currentMessage(); }

  std::string image_;
  CChildFrame* window_ = nullptr;
};

TEST_F(ExportViewTest, TheFileMenuWritesTheViewAsAPngBesideTheImage) {
  EXPECT_EQ(Frame()->CommandAction(CmdExportView)->text(), QStringLiteral("&Export View..."));
  // Cancelled, it writes nothing and says nothing.
  const QString before = Status();
  const DialogAnswer cancelled = Export("");
  const QFileInfo image(QString::fromStdString(image_));
  EXPECT_EQ(cancelled.Offered, image.dir().filePath(image.completeBaseName() + QStringLiteral("-view.png")));
  EXPECT_FALSE(QFileInfo::exists(cancelled.Offered));
  EXPECT_EQ(Status(), before);

  // A name without an ending becomes a PNG.
  const std::string chosen = TempPath("gui_exported"), written = chosen + ".png";
  std::filesystem::remove(written);
  Export(chosen);
  EXPECT_EQ(ReadWholeFile(written).substr(1, 3), "PNG");
  EXPECT_TRUE(DecodedRows(written) == DisplayRows(*window_)) << "the PNG does not hold what the view shows";
  EXPECT_EQ(Status(), QString::fromStdString("Exported the view to " + written + " (PNG, 45 x 30 pixels)"));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(ExportViewTest, ABmpNameWritesTheBmpThatRenderWrites) {
  const std::string written = TempPath("gui_exported.BMP");
  std::filesystem::remove(written);
  Export(written);
  const std::string bytes = ReadWholeFile(written);
  ASSERT_EQ(bytes.size(), 54 + DisplayRows(*window_).size());
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_TRUE(bytes.substr(54) == DisplayRows(*window_)) << "the BMP does not hold what the view shows";
  EXPECT_EQ(Status(), QString::fromStdString("Exported the view to " + written + " (BMP, 45 x 30 pixels)"));
}

TEST_F(ExportViewTest, AFileThatCannotBeWrittenShowsABoxAndKeepsWhatWasThere) {
  const std::string blocker = TempPath("gui_not_a_folder");
  std::ofstream(blocker, std::ios::binary) << "old content";
  const QString before = Status();
  const std::string path = blocker + "/view.png";
  Export(path);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Text, "The view could not be written to " + path + ".");
  EXPECT_EQ(Messages[0].Caption, "Export View");
  EXPECT_EQ(Status(), before);
  EXPECT_EQ(ReadWholeFile(blocker), "old content");
}

}  // namespace
