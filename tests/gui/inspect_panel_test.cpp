// The Inspect and Properties panels on real widgets, with the real pipeline behind them.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "analysis/number_text.h"
#include "analysis/statistics_report.h"
#include "operations/inspect_panel.h"
#include "operations/mouse_modes.h"
#include "operations/select_panel.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/slider_action_panel_qt.h"

namespace {

// Checks that the Inspect panel's fields and feature list agree with the Segmenter behind them,
// and that its Properties panel and report file work. The fixture opens an image of squares, opens
// the panel and reads its widgets by object name, so the tests compare plain texts. Input goes
// through simulated mouse and slider events, or is written straight into the Segmenter and then
// shown by a call. The document is opened before the panel, except in the test of the empty panel.
class InspectPanelTest : public GuiTest {
 protected:
  // 100 x 100: 25 bright squares of 10 x 10 on a dark ground, segmented at once.
  CTilvaxView* OpenSquares(const std::string& name) {
    CChildFrame* frame = Open(SquaresImage(name, 100, 100));
    if (!frame) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    return frame->View();
  }
  CPanel* OpenInspect() {
    App().OpenPanel(PanelKind::Inspect);
    return App().Panel(PanelKind::Inspect);
  }
  QString Readout(const char* name) const {
    // Looks the panel up anew at each call and does not check it for null, so the panel must be
    // open.
    auto* edit = App().Panel(PanelKind::Inspect)->findChild<QLineEdit*>(QString::fromUtf8(name));
    // A field that does not exist gives a text of its own, so it cannot pass for one that is
    // empty.
    return edit ? edit->text() : QStringLiteral("<missing>");
  }
  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    auto* list = App().Panel(PanelKind::Inspect)->findChild<QListWidget*>(QStringLiteral("Features"));
    for (int row = 0; list && row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
    return lines;
  }
  QCheckBox* OutputFileBox() const {
    return App().Panel(PanelKind::Inspect)->findChild<QCheckBox*>();
  }
  // The client point over the centre of image pixel (x, y).
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    const ViewState& v = view->State();
    // The added half aims at the pixel's centre, and y is flipped because image rows count from
    // the bottom. With SourceRect at 0, 0, Magnification 3 and DisplayHeight 300, pixel (0, 0)
    // gives x = int(1.5) = 1 and y = int(298.5) = 298.
    return {int((x - v.SourceRect.X + 0.5) * v.Magnification), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification)};
  }
};

TEST_F(InspectPanelTest, ReadoutsFollowASelectStrokeTheCurrentSegmentAndATrackbarDrag) {
  CTilvaxView* view = OpenSquares("inspect_follow.bmp");
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  // The 25 squares and the ground around them.
  ASSERT_EQ(s.SegmentCount, 26u);
  ASSERT_NE(OpenInspect(), nullptr);
  EXPECT_EQ(Readout("Total"), "26");
  EXPECT_EQ(Readout("Selected"), "0");
  EXPECT_EQ(Readout("Group Nr"), "0");
  EXPECT_EQ(Readout("Point2Point"), "0");

  AppSettings().MouseMode = MouseModeKind::Select;
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 15, 15));
  QTest::mouseMove(view, Over(view, 55, 15));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 55, 15));
  // More than one segment must be selected, or the stroke would have proved no more than a click.
  ASSERT_GT(s.SelectedCount, 1u);
  EXPECT_EQ(Readout("Selected").toStdString(), std::to_string(s.SelectedCount));
  EXPECT_EQ(Readout("Area Sum").toStdString(), SignificantText(double(s.SelectedArea), 3));

  AppSettings().MouseMode = MouseModeKind::Info;
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Over(view, 35, 75));
  // Copied while the button is still down, because the move below makes another segment the
  // current one.
  const std::uint32_t first = s.CurrentSegment;
  ASSERT_LT(first, s.SegmentCount);
  EXPECT_EQ(ListLines(), FeatureListLines(s, first));
  EXPECT_EQ(Readout("x"), "35");
  EXPECT_EQ(Readout("y"), "75");
  QTest::mouseMove(view, Over(view, 5, 35));  // onto the dark ground
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Over(view, 5, 35));
  ASSERT_NE(s.CurrentSegment, first);
  EXPECT_EQ(ListLines(), FeatureListLines(s, s.CurrentSegment));
  // Without this difference the check before it would also pass on a list that had not been
  // refreshed.
  EXPECT_NE(ListLines(), FeatureListLines(s, first)) << "a square and the ground differ in colour";

  auto* slider = dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction));
  ASSERT_NE(slider, nullptr);
  QSlider* bar = slider->Trackbar();
  // While the slider counts as held down, Qt reports each new position as a drag; letting go below
  // reports the release.
  bar->setSliderDown(true);
  for (int position : {30, 60, 100}) bar->setSliderPosition(position);
  bar->setSliderDown(false);
  QApplication::processEvents();
  // The count has to differ from the first one, or a Total that was never updated would pass the
  // next check.
  ASSERT_NE(s.SegmentCount, 26u) << "at the top of the range no pixel lies above it: one segment";
  EXPECT_EQ(Readout("Total").toStdString(), std::to_string(s.SegmentCount));
  EXPECT_EQ(Readout("Selected").toStdString(), std::to_string(s.SelectedCount));
  EXPECT_EQ(ListLines(), FeatureListLines(s, s.CurrentSegment));
}

TEST_F(InspectPanelTest, PropertiesOkAppliesTheChoiceRefreshesTheListAndCloses) {
  CTilvaxView* view = OpenSquares("inspect_properties.bmp");
  ASSERT_NE(view, nullptr);
  CPanel* inspect = OpenInspect();
  ASSERT_NE(inspect, nullptr);
  // Three features are chosen at the start: the means of blue, green and red.
  ASSERT_EQ(ListLines().size(), 3u);
  QPushButton* open = nullptr;
  for (QPushButton* button : inspect->findChildren<QPushButton*>())
    if (button->text() == "&Select Properties") open = button;
  ASSERT_NE(open, nullptr);
  QTest::mouseClick(open, Qt::LeftButton);
  CPanel* properties = App().Panel(PanelKind::Properties);
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->windowTitle(), "Properties");
  auto* list = properties->findChild<QListWidget*>();
  ASSERT_EQ(list->count(), FeatureCount);  // row k is feature k
  EXPECT_EQ(list->selectedItems().size(), 3);
  EXPECT_TRUE(list->item(FeatureGreenMean)->isSelected());
  // One feature comes in and one goes out, so the list keeps three lines and only their content
  // can show the change.
  list->item(FeatureArea)->setSelected(true);
  list->item(FeatureGreenMean)->setSelected(false);
  QPushButton* ok = properties->findChild<QPushButton*>();
  // findChild returns the first button it meets, so its text is checked before it is clicked.
  ASSERT_EQ(ok->text(), "OK");
  QTest::mouseClick(ok, Qt::LeftButton);
  // Lets queued events run before the panel is looked up again. The pointers to the panel and its
  // widgets are not used after this.
  QApplication::processEvents();
  EXPECT_EQ(App().Panel(PanelKind::Properties), nullptr) << "OK closes the panel";
  const std::vector<std::string> lines = ListLines();
  ASSERT_EQ(lines.size(), 3u);
  // A line ends in the feature's name padded to 18 characters, here 4 letters and 14 spaces. The
  // lines come in feature order, so Area is first although it was chosen last.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 18), "Area              ");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 18), "Blue mean         ");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 18), "Red mean          ");
}

// The width a line edit really shows text in: its contents less the text margins and the two
// pixels QLineEdit keeps on each side.
int VisibleTextWidth(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  // An edit without a frame takes no width for it, and the style must be told so before it works
  // out the contents.
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
  return contents.width() - 2 * 2;
}

// Ten significant digits, calibrated and in exponent form, all fit their fields, and each
// field's tooltip holds the whole value.
TEST_F(InspectPanelTest, EveryReadoutIsWideEnoughForItsLongestValue) {
  CTilvaxView* view = OpenSquares("inspect_widths.bmp");
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  CPanel* panel = OpenInspect();
  ASSERT_NE(panel, nullptr);
  struct Case {
    const char* Name;
    float UnitLength;
    double Distance;
    float Area;
  };
  const Case cases[] = {
      {"pixels", 1, 141.4213562373095, 11000},
      {"calibrated", 2, 141.4213562373095, 11000},
      {"exponents", 1e-3f, -1.2345678901234e15, -1.234e-30f},
  };
  for (const Case& c : cases) {
    s.UnitLength = c.UnitLength;
    // The factors are derived from UnitLength, so they are rebuilt before anything is shown in the
    // new unit.
    RebuildUnitFactors(s);
    // The first value is the one shown as Point2Point; the others differ in size or sign so that
    // the fields are tried with different lengths.
    LastMouseDistances() = {c.Distance, c.Distance * 2, -c.Distance};
    s.SelectedArea = c.Area;
    ShowAreaSum();
    ShowDistances();
    // Both numbers take ten characters, one as ten digits and the other as a minus sign and nine
    // digits.
    ShowPosition(1234567891, -123456789);
    QApplication::processEvents();
    for (const char* name : {"Total", "Selected", "Area Sum", "Group Nr", "Point2Point", "Seg2Seg C.", "Seg2Seg Max", "x", "y"}) {
      const QLineEdit* edit = panel->findChild<QLineEdit*>(QString::fromUtf8(name));
      ASSERT_NE(edit, nullptr) << name;
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), VisibleTextWidth(edit))
          << c.Name << ": " << name << " \"" << edit->text().toStdString() << "\"";
      EXPECT_TRUE(edit->toolTip().contains(edit->text())) << c.Name << ": " << name;
    }
  }
  // The panel still shows the last case. The factor is written as a float widened to double, as
  // the document holds it: 1e-3f is about 1.0000000475e-3, which ten digits can tell from 1e-3.
  EXPECT_EQ(Readout("Point2Point").toStdString(), SignificantText(-1.2345678901234e15 * double(1e-3f), 10));
}

TEST_F(InspectPanelTest, OutputFileWritesTheReportBesideTheImageAndAFailureUnticksIt) {
  CTilvaxView* view = OpenSquares("inspect_output.bmp");
  ASSERT_NE(view, nullptr);
  CTilvaxDoc& doc = *view->Document();
  const std::string report = doc.PathName + ".txt";
  // Removes a report left by an earlier run, so the text read below was written by this one.
  std::remove(report.c_str());
  // The report is checked for segment 25, so the whole image is selected before the box is ticked.
  SelectPanelAll();
  ASSERT_NE(OpenInspect(), nullptr);
  QCheckBox* box = OutputFileBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Output File");
  // On its box: the check box is as wide as the panel, but only the box and the text take clicks.
  const QPoint onTheBox(8, box->height() / 2);
  QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
  EXPECT_TRUE(AppSettings().OutputFile);
  const std::string text = ReadWholeFile(report);
  EXPECT_EQ(text.rfind("#\t\tBlue mean         \tGreen mean        \tRed mean          \t\n", 0), 0u) << text;
  // Segments are numbered from 0, so 25 is the last of the 26.
  EXPECT_NE(text.find("\n25\t\t"), std::string::npos) << "every segment is listed";
  std::remove(report.c_str());

  QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);  // off
  // A plain file used as a folder makes opening fail whatever rights the user has, which a folder
  // without write permission would not do for an administrator.
  const std::string notADirectory = report + ".plain";
  { std::ofstream(notADirectory) << "x"; }
  // The report's path follows PathName, so changing it here is enough to send the next report to
  // the place that fails.
  doc.PathName = notADirectory + "/inspect_output.bmp";
  QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].Caption, "File Open error !");
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(AppSettings().OutputFile);
  // These two calls change the selection and render again; with the option switched off by the
  // failure, they must not try the file again.
  SelectPanelNone();
  SelectPanelAll();
  EXPECT_EQ(Messages.size(), 1u) << "the renders that follow show no box";
  std::remove(notADirectory.c_str());
}

TEST_F(InspectPanelTest, WithoutADocumentThePanelOpensEmpty) {
  ASSERT_NE(OpenInspect(), nullptr);
  EXPECT_EQ(Readout("Total"), "");
  EXPECT_TRUE(ListLines().empty());
  for (const char* name : {"Selected", "Area Sum", "Group Nr", "Point2Point", "Seg2Seg C.", "Seg2Seg Max", "x", "y"})
    EXPECT_EQ(Readout(name), "") << name;
}

}  // namespace
