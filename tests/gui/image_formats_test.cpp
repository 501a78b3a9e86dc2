// The window opens the image formats people have: from Open, a drop, the recent files and the
// command line; a damaged file shows its box once; a file of several pages says so.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include "tests/gui/gui_fixture.h"
#include "tests/image_files.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"

namespace {

// A 30 x 20 picture of two colours written by Qt itself, in the format the name ends with.
std::string WriteWithQt(const std::string& name) {
  // RGB32 has no transparency, so the file's colours are the ones set here.
  QImage image(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) image.setPixel(x, y, x < 15 ? qRgb(200, 40, 30) : qRgb(20, 60, 210));
  const std::string path = TempPath(name);
  // With a null format Qt goes by the file name's suffix. Quality 100 keeps the loss of a JPEG
  // small enough for the tolerance used in the comparison.
  EXPECT_TRUE(image.save(QString::fromStdString(path), nullptr, 100)) << path;
  return path;
}

// The colour of the document's pixel (x, y), y from the top.
QRgb PixelOf(const CTilvaxDoc& doc, int x, int y) {
  const Segmenter& s = doc.Seg;
  // Rows are stored bottom first without padding, three bytes a pixel in the order blue, green,
  // red. In a 30 x 20 image, pixel (2, 2) from the top is in stored row 20 - 1 - 2 = 17, at byte 3
  // * (17 * 30 + 2) = 1536.
  const std::uint8_t* bgr = &s.PackedImage[3 * (std::size_t(int(s.Height) - 1 - y) * s.Width + std::size_t(x))];
  return qRgb(bgr[2], bgr[1], bgr[0]);
}

TEST_F(GuiTest, PngAndJpegFilesOpenInAWindowWithTheirPixels) {
  for (const char* name : {"qt.png", "qt.jpg"}) {
    SCOPED_TRACE(name);
    CChildFrame* window = Open(WriteWithQt(name));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Messages.empty());
    const CTilvaxDoc& doc = *window->Document();
    ASSERT_EQ(doc.Seg.Width, 30u);
    ASSERT_EQ(doc.Seg.Height, 20u);
    // PNG keeps pixels exactly, while JPEG may shift each channel a little.
    const int tolerance = std::string(name).ends_with(".png") ? 0 : 8;
    // Both points lie well away from the colour edge at x = 15, where JPEG compression may mix the
    // two colours.
    for (const auto& [x, y, colour] : {std::tuple{2, 2, qRgb(200, 40, 30)}, std::tuple{27, 17, qRgb(20, 60, 210)}}) {
      const QRgb got = PixelOf(doc, x, y);
      EXPECT_LE(std::abs(qRed(got) - qRed(colour)), tolerance) << x << "," << y;
      EXPECT_LE(std::abs(qGreen(got) - qGreen(colour)), tolerance) << x << "," << y;
      EXPECT_LE(std::abs(qBlue(got) - qBlue(colour)), tolerance) << x << "," << y;
    }
  }
  // The loop closes nothing, so the windows of both files are still open.
  EXPECT_EQ(WindowCount(), 2);
}

TEST_F(GuiTest, ADroppedJpegAndARecentPngOpen) {
  const std::string jpeg = WriteWithQt("dropped.jpg"), png = WriteWithQt("recent.png");
  // The events below hold a pointer to this object and do not own it, so it has to outlive them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(jpeg))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // A drag enters the window before it drops, so the events are sent in that order.
  QApplication::sendEvent(Frame(), &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame(), &drop);
  QApplication::processEvents();
  ASSERT_EQ(WindowCount(), 1);
  ASSERT_NE(Open(png), nullptr);
  // With the other windows gone, the count of 1 below can come just from the recent-file command,
  // and the title shows that it took the file opened last.
  Frame()->CloseAllDocuments();
  Frame()->RouteCommand(CmdRecentFile1);
  ASSERT_EQ(WindowCount(), 1);
  EXPECT_EQ(Frame()->DocumentWindows()[0]->windowTitle(), QStringLiteral("tilvax_recent.png"));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(GuiTest, ADamagedPngShowsItsBoxOnceAndOpensNoWindow) {
  std::string bytes = ReadWholeFile(WriteWithQt("whole.png"));
  // The first half still has the PNG signature, so the file is recognised as PNG and fails later,
  // where its data breaks off.
  bytes.resize(bytes.size() / 2);
  const std::string path = TempPath("half.png");
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(Open(path), nullptr);
  EXPECT_EQ(WindowCount(), 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, "Unreadable image");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the text free.
  EXPECT_EQ(Messages[0].Text.rfind("The PNG file is damaged: ", 0), 0u) << Messages[0].Text;
}

TEST_F(GuiTest, AMultiPageTiffSaysInTheStatusBarThatItsFirstPageIsOpen) {
  // The vector has one value per channel and pixel: 8 * 6 * 3 = 144.
  const Samples page{8, 6, 3, false, std::vector<std::uint16_t>(8 * 6 * 3, 140)};
  const std::string path = SaveWithVips("scan.tif", page, {1, 5, false});
  ASSERT_NE(Open(path), nullptr);
  EXPECT_EQ(Frame()->statusBar()->currentMessage(), QStringLiteral("tilvax_scan.tif holds 5 pages; the first one is open"));
  EXPECT_TRUE(Messages.empty());
}

// Named on the command line, the file opens before the window is shown; the note must still
// cover the bar's Ready label once it is.
TEST_F(GuiTest, TheNoteOfAMultiPageTiffOnTheCommandLineCoversTheReadyLabel) {
  const Samples page{8, 6, 3, false, std::vector<std::uint16_t>(8 * 6 * 3, 140)};
  ASSERT_TRUE(StartAgain({QString::fromStdString(SaveWithVips("argument.tif", page, {1, 2, false}))}));
  // A label in a window that is not shown counts as invisible, so without this wait the check on
  // the Ready label would pass whatever the note does.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
  QApplication::processEvents();
  EXPECT_EQ(Frame()->statusBar()->currentMessage(), QStringLiteral("tilvax_argument.tif holds 2 pages; the first one is open"));
  int readyLabels = 0;
  for (const QLabel* label : Frame()->statusBar()->findChildren<QLabel*>()) {
    if (label->text() != QStringLiteral("Ready")) continue;
    ++readyLabels;
    EXPECT_FALSE(label->isVisible());
  }
  // Makes sure the loop found the label; with no match the visibility check would never have run.
  EXPECT_EQ(readyLabels, 1);
}

TEST_F(GuiTest, TheCommandLineOpensAJpeg) {
  // The file goes in as a start argument, so the window is there without a call to Open.
  ASSERT_TRUE(StartAgain({QString::fromStdString(WriteWithQt("argument.jpg"))}));
  EXPECT_EQ(WindowCount(), 1);
}

TEST(OpenDialog, OffersTheImagesFirstAndAllFilesAfter) {
  const QString filter = OpenDialogFilter();
  // The start and the end of the filter are matched by position because their order matters; the
  // patterns between them need only be present.
  EXPECT_TRUE(filter.startsWith(QStringLiteral("Images (*.bmp *.dib *.png *.jpg *.jpeg"))) << filter.toStdString();
  for (const char* pattern : {"*.tif", "*.tiff", "*.webp", "*.gif", "*.heic"})
    EXPECT_TRUE(filter.contains(QString::fromUtf8(pattern))) << pattern;
  EXPECT_TRUE(filter.endsWith(QStringLiteral(");;All files (*)"))) << filter.toStdString();
}

}  // namespace
