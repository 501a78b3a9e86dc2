// File > Export Segments... on real widgets: the save dialog, the file its name asks for, and
// the status bar saying what was written.
#include <QFileDialog>
#include <QTimer>

#include "model/segmenter.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"

namespace {

// Drives the export command from the frame through its modal file dialog to the written file and
// the status bar. ExportThroughTheDialog queues the answer to the dialog, runs the command and
// leaves the dialog's title, filters and proposed name in the fixture for the test to check. The
// test exports one document in three formats, then cancels once and finally asks for an ending
// that is refused.
class ExportSegmentsGui : public GuiTest {
 protected:
  // Runs the command; once its dialog is up, names `path` in it and accepts (or cancels).
  void ExportThroughTheDialog(const std::string& path, bool accept = true) {
    // Must be queued before the command runs: RouteCommand stays inside the modal dialog, whose
    // own event loop then fires this timer. Placed after the call, it would come too late to close
    // the dialog.
    QTimer::singleShot(0, [path, accept, this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "no file dialog";
      dialogTitle_ = dialog->windowTitle();
      filters_ = dialog->nameFilters();
      proposed_ = dialog->selectedFiles();
      if (!accept) {
        dialog->reject();
        return;
      }
      dialog->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides the slot
    });
    Frame()->RouteCommand(CmdExportSegments);
  }

  QString dialogTitle_;
  QStringList filters_, proposed_;
};

TEST_F(ExportSegmentsGui, WritesTheFileItsNameAsksForAndSaysSoInTheStatusBar) {
  CChildFrame* frame = Open(SquaresImage("export.bmp", 60, 40));
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 2u);
  const std::string n = std::to_string(s.SegmentCount);

  const std::string geojson = TempPath("export_out.geojson");
  ExportThroughTheDialog(geojson);
  EXPECT_EQ(dialogTitle_, QStringLiteral("Export Segments"));
  EXPECT_EQ(filters_, (QStringList{QStringLiteral("GeoJSON outlines (*.geojson *.json)"),
                                   QStringLiteral("Label image (*.png *.tif *.tiff)"), QStringLiteral("Feature table (*.csv)")}));
  ASSERT_FALSE(proposed_.isEmpty());
  EXPECT_TRUE(proposed_.front().endsWith(QStringLiteral("tilvax_gui_export.geojson"))) << proposed_.front().toStdString();
  const std::string text = ReadWholeFile(geojson);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("{\"type\":\"FeatureCollection\",\"unit\":\"pixel\"", 0), 0u) << text.substr(0, 80);
  // Two line ends are expected beyond the one for each segment, so 7 segments give 9.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t(s.SegmentCount) + 2) << "one feature a line";
  EXPECT_EQ(Frame()->StatusText().toStdString(), "Wrote the outlines of " + n + " segments to " + geojson);

  const std::string csv = TempPath("export_out.csv");
  ExportThroughTheDialog(csv);
  EXPECT_EQ(ReadWholeFile(csv).rfind("index,area,row_mean,", 0), 0u);
  EXPECT_EQ(Frame()->StatusText().toStdString(), "Wrote the features of " + n + " segments to " + csv);

  const std::string png = TempPath("export_out.png");
  ExportThroughTheDialog(png);
  // A PNG file begins with one non-text byte followed by these three letters, hence the offset of
  // 1.
  EXPECT_EQ(ReadWholeFile(png).substr(1, 3), "PNG");
  EXPECT_EQ(Frame()->StatusText().toStdString(), "Wrote the labels of " + n + " segments to " + png + " (16-bit PNG)");
  // No box may have appeared so far, because the refusal below is expected to leave exactly one
  // message in the list.
  EXPECT_TRUE(Messages.empty());

  // Cancelled, nothing happens; an ending no export has is refused with a message.
  ExportThroughTheDialog(TempPath("never.geojson"), false);
  EXPECT_TRUE(ReadWholeFile(TempPath("never.geojson")).empty());
  const std::string other = TempPath("export_out.xyz");
  ExportThroughTheDialog(other);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, "Export Segments");
  EXPECT_EQ(Messages[0].Text, "Export Segments writes files ending in .geojson, .json, .png, .tif, .tiff or .csv, not " + other);
  EXPECT_EQ(Frame()->StatusText().toStdString(), Messages[0].Text);
  for (const std::string& path : {geojson, csv, png}) std::remove(path.c_str());
}

}  // namespace
