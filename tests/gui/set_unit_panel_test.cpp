// Measuring with Info-mode clicks and calibrating on the Set Unit panel, on real widgets with
// the real pipeline behind them.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>
#include <functional>

#include "analysis/number_text.h"
#include "analysis/statistics_report.h"
#include "operations/mouse_modes.h"
#include "operations/pipeline.h"
#include "operations/select_panel.h"
#include "operations/set_unit_panel.h"
#include "operations/statistics_output.h"
#include "operations/transform_commands.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"
#include "ui/set_unit_panel_qt.h"

namespace {

// Clicks on the view feed the Inspect panel, and typing on the Set Unit panel changes the
// Segmenter's scale, which Inspect and the report file then follow. The helpers find widgets by
// object name and read them as text, so the tests compare what a user would see.
class SetUnitPanelTest : public GuiTest {
 protected:
  // 100 x 100: 25 bright squares of 10 x 10 at columns and rows 10..19, 30..39, ...
  CTilvaxView* OpenSquares(const std::string& name) {
    CChildFrame* frame = Open(SquaresImage(name, 100, 100));
    if (!frame) return nullptr;
    // Clicks are placed by the view's magnification and display height, so the window has to be on
    // screen before Over is used.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    return frame->View();
  }
  CPanel* OpenPanel(PanelKind kind) {
    App().OpenPanel(kind);
    return App().Panel(kind);
  }
  template <typename Widget>
  Widget* Find(PanelKind kind, const QString& name) const {
    CPanel* panel = App().Panel(kind);
    // Null both for a closed panel and for an unknown name.
    return panel ? panel->findChild<Widget*>(name) : nullptr;
  }
  QString Readout(const char* name) const {
    auto* edit = Find<QLineEdit>(PanelKind::Inspect, QString::fromUtf8(name));
    // A missing read-out becomes a text no real one shows, so the comparison fails with a clear
    // message.
    return edit ? edit->text() : QStringLiteral("<missing>");
  }
  QLineEdit* UnitEdit(UnitField field) const { return Find<QLineEdit>(PanelKind::SetUnit, UnitFieldObjectName(field)); }
  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    auto* list = Find<QListWidget>(PanelKind::Inspect, QStringLiteral("Features"));
    // A missing list gives no lines, the same result as an empty list.
    for (int row = 0; list && row < list->count(); ++row) lines.push_back(list->item(row)->text().toStdString());
    return lines;
  }
  // Replaces an edit's text as the user does: select all, then type.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // The old text is deleted first, so typing an empty text leaves the box empty. Real key events
    // are used so that the box applies its length limit and reports the edit as it does for a
    // user.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static void Enter(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }
  // The client point over the centre of image pixel (x, y).
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    const ViewState& v = view->State();
    // Image rows count upwards while widget rows count downwards, so y is taken from the display
    // height. The 0.5 aims at the pixel's centre. At magnification 2, height 200 and an unscrolled
    // view, pixel (15, 15) is at (31, 200 - 31 = 169).
    return {int((x - v.SourceRect.X + 0.5) * v.Magnification), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * v.Magnification)};
  }
  static void Click(CTilvaxView* view, int x, int y) {
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, x, y));
  }
};

TEST_F(SetUnitPanelTest, TwoInfoClicksOnTwoSegmentsFillTheInspectDistances) {
  CTilvaxView* view = OpenSquares("set_unit_measure.bmp");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(OpenPanel(PanelKind::Inspect), nullptr);
  AppSettings().MouseMode = MouseModeKind::Info;
  // Inside the square at columns and rows 10 to 19. There is no earlier point to measure from, so
  // the distances are 0.
  Click(view, 15, 15);
  EXPECT_EQ(Readout("Point2Point"), "0") << "the first measurement is 0";
  EXPECT_EQ(Readout("Seg2Seg Max"), "0");
  // The next square to the right: centroids 20 apart, from column 10 to column 40 across.
  Click(view, 35, 18);
  // The clicks are 20 columns and 3 rows apart. The distance goes by the clicked points, whereas
  // Seg2Seg goes by the segments and ignores where in them the click fell.
  EXPECT_EQ(Readout("Point2Point").toStdString(), SignificantText(std::sqrt(400.0 + 9.0), 10));
  EXPECT_EQ(Readout("Seg2Seg C."), "20");
  EXPECT_EQ(Readout("Seg2Seg Max"), "30");
  EXPECT_EQ(Readout("x"), "35");
  EXPECT_EQ(Readout("y"), "18");
  Click(view, 35, 18);
  EXPECT_EQ(Readout("Seg2Seg C."), "0") << "the same segment twice";
}

TEST_F(SetUnitPanelTest, ThePanelHasTheGroupsAndLabelsAndOpensWithTheScale) {
  ASSERT_NE(OpenSquares("set_unit_layout.bmp"), nullptr);
  CPanel* panel = OpenPanel(PanelKind::SetUnit);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Set Unit");
  QStringList groups;
  for (QGroupBox* box : panel->findChildren<QGroupBox*>()) groups << box->title();
  // The order counts as well as the titles, as both lists are compared whole.
  EXPECT_EQ(groups, (QStringList{"Pixel Dimension", "Image Dimension", "Distance By Mouse", "Segment Dimension"}));
  QStringList labels;
  for (QLabel* label : panel->findChildren<QLabel*>()) labels << label->text();
  EXPECT_EQ(labels, (QStringList{"Units/Pixel", "Pixels/Unit", "Units/Width", "Units/Heigth", "Point2Point", "Seg2Seg C",
                                 "Seg2Seg M", "Units/Area", "Units/Width", "Units/Length", "Unit Name"}));
  EXPECT_EQ(UnitEdit(UnitField::UnitsPerPixel)->text(), "1");
  EXPECT_EQ(UnitEdit(UnitField::ImageHeight)->text(), "100");
  // The image has 100 x 100 = 10000 pixels, and the 25 squares of 100 pixels each leave 7500 to
  // the ground.
  EXPECT_EQ(UnitEdit(UnitField::SegmentArea)->text(), "7500") << "the ground, segment 0";
}

TEST_F(SetUnitPanelTest, TypingAndEnterChangeTheInspectListAndTheReport) {
  CTilvaxView* view = OpenSquares("set_unit_accept.bmp");
  ASSERT_NE(view, nullptr);
  CTilvaxDoc& doc = *view->Document();
  Segmenter& s = doc.Seg;
  // With every feature but Area hidden, the Inspect list has one line and can be compared whole.
  s.FeatureShown.assign(FeatureCount, 0);
  s.FeatureShown[FeatureArea] = 1;
  SelectPanelAll();
  ASSERT_NE(OpenPanel(PanelKind::Inspect), nullptr);
  AppSettings().MouseMode = MouseModeKind::Info;
  Click(view, 15, 15);
  ASSERT_EQ(ListLines(), (std::vector<std::string>{"100   Area              "}));
  const std::string report = doc.PathName + ".txt";
  // A report left from an earlier run could satisfy the search below, so it is removed before
  // output is switched on.
  std::remove(report.c_str());
  SetOutputFile(true);
  const std::string before = ReadWholeFile(report);
  // The tabs on both sides make this a whole column, so a longer number containing the same digits
  // does not match.
  ASSERT_NE(before.find("\t1.000000e+02\t"), std::string::npos) << before;

  ASSERT_NE(OpenPanel(PanelKind::SetUnit), nullptr);
  QLineEdit* perUnit = UnitEdit(UnitField::PixelsPerUnit);
  // Half a pixel per unit means 1 / 0.5 = 2 units per pixel.
  Type(perUnit, "0.5");
  EXPECT_EQ(s.UnitLength, 2) << "typing sets the scale at once";
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"100   Area              "})) << "the read-outs wait for Accept";
  // The reciprocal box waits as well: it shows the old 1 until Enter accepts the new scale.
  EXPECT_EQ(UnitEdit(UnitField::UnitsPerPixel)->text(), "1");
  Enter(perUnit);
  // Areas grow with the square of the scale: 100 pixels * 2 * 2 = 400.
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"400   Area              "}));
  EXPECT_EQ(UnitEdit(UnitField::UnitsPerPixel)->text(), "2");
  EXPECT_EQ(perUnit->text(), "0.5");
  EXPECT_EQ(Readout("Area Sum").toStdString(), SignificantText(double(s.SelectedArea) * 4, 3));
  // Lengths and positions grow with the scale itself, so column 15 reads 30.
  EXPECT_EQ(Readout("x"), "30") << "the position in units too";
  // The old value must be gone, which shows that the report was written again and not added to.
  const std::string after = ReadWholeFile(report);
  EXPECT_EQ(after.find("\t1.000000e+02\t"), std::string::npos);
  EXPECT_NE(after.find("\t4.000000e+02\t"), std::string::npos) << after;
  EXPECT_NE(App().Panel(PanelKind::SetUnit), nullptr) << "Enter does not close the panel";

  Type(perUnit, "");
  // Neither an empty box nor 0 gives a usable number of units per pixel, so the last valid scale
  // of 2 stays in force while the user is typing.
  Type(perUnit, "0");
  EXPECT_EQ(s.UnitLength, 2) << "clearing the box to type changes nothing";
  std::remove(report.c_str());
}

TEST_F(SetUnitPanelTest, TheUnitNameAppearsBesideTheReadouts) {
  CTilvaxView* view = OpenSquares("set_unit_name.bmp");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(OpenPanel(PanelKind::Inspect), nullptr);
  SelectPanelAll();
  ASSERT_NE(OpenPanel(PanelKind::SetUnit), nullptr);
  QLineEdit* name = Find<QLineEdit>(PanelKind::SetUnit, QStringLiteral("Unit Name"));
  ASSERT_NE(name, nullptr);
  Type(name, QStringLiteral("millimetre"));
  EXPECT_EQ(name->text(), "milli") << "at most 5 characters";
  Type(name, QStringLiteral("mm"));
  Type(UnitEdit(UnitField::UnitsPerPixel), "0.1");
  // Enter in the name box accepts the scale typed in the other box too.
  Enter(name);
  // A unit label carries the object name of its read-out followed by " unit".
  const auto unitBeside = [this](const char* readout) {
    auto* label = Find<QLabel>(PanelKind::Inspect, QString::fromUtf8(readout) + " unit");
    return label ? label->text() : QStringLiteral("<missing>");
  };
  // The area gets the squared unit, while the lengths and positions below get the plain one.
  EXPECT_EQ(unitBeside("Area Sum"), QString::fromUtf8("mm\u00b2"));
  for (const char* readout : {"Point2Point", "Seg2Seg C.", "Seg2Seg Max", "x", "y"}) EXPECT_EQ(unitBeside(readout), "mm") << readout;
  auto* areaSum = Find<QLineEdit>(PanelKind::Inspect, QStringLiteral("Area Sum"));
  EXPECT_EQ(areaSum->toolTip(), QString::fromUtf8("Area Sum 100 mm\u00b2")) << "all 10000 pixels at 0.01 mm² each";
  EXPECT_EQ(view->Document()->Seg.UnitName, "mm");
}

// Whatever replaces the image, the open panels show it as it is: no segments, and every unit
// read-out in pixels again.
TEST_F(SetUnitPanelTest, ARotationACropAndReloadShowTheNewImageInPixels) {
  CTilvaxView* view = OpenSquares("set_unit_replaced.bmp");
  ASSERT_NE(view, nullptr);
  CTilvaxDoc& doc = *view->Document();
  ASSERT_NE(OpenPanel(PanelKind::Inspect), nullptr);
  ASSERT_NE(OpenPanel(PanelKind::SetUnit), nullptr);
  QLineEdit* name = Find<QLineEdit>(PanelKind::SetUnit, QStringLiteral("Unit Name"));
  auto* areaUnit = Find<QLabel>(PanelKind::Inspect, QStringLiteral("Area Sum unit"));
  auto* lengthUnit = Find<QLabel>(PanelKind::Inspect, QStringLiteral("Point2Point unit"));
  // The loop uses these pointers without further checks and keeps them across all the
  // replacements, so the panels stay open throughout.
  ASSERT_TRUE(name && areaUnit && lengthUnit);
  struct Case {
    const char* Name;
    std::function<void()> Replace;
  };
  // The cases build on each other: the crop works on the rotated image, the first Reload on the
  // cropped one, and the second Reload on an image that is already back as opened.
  const Case cases[] = {
      {"a rotation", [&] { RotateImage(doc.Seg, 0.3); }},
      {"a crop", [&] { CropImage(doc.Seg, ImageRect{0, 0, 60, 50}); }},
      {"Reload", [&] { Frame()->RouteCommand(CmdReload); }},
      {"Reload of the image as opened", [&] { Frame()->RouteCommand(CmdReload); }},
  };
  for (const Case& c : cases) {
    SegmentCurrentDocument();  // a transformed image waits for the user to segment it
    AppSettings().MouseMode = MouseModeKind::Info;
    // Pixel (15, 15) lies within the 60 x 50 crop too, so the same click serves every case.
    Click(view, 15, 15);
    SelectPanelAll();
    Type(name, QStringLiteral("mm"));
    Type(UnitEdit(UnitField::UnitsPerPixel), "2");
    Enter(name);
    // This and the next check make sure there is a unit and a list to lose; otherwise the empty
    // texts expected after the replacement would prove nothing.
    ASSERT_EQ(areaUnit->text(), QString::fromUtf8("mm\u00b2")) << c.Name;
    ASSERT_NE(ListLines(), std::vector<std::string>{}) << c.Name;
    c.Replace();
    QApplication::processEvents();
    const Segmenter& s = doc.Seg;
    EXPECT_EQ(UnitEdit(UnitField::UnitsPerPixel)->text(), "1") << c.Name;
    // Back at one unit per pixel, the width in units equals the new image's width in pixels.
    EXPECT_EQ(UnitEdit(UnitField::ImageWidth)->text().toStdString(), std::to_string(s.Width)) << c.Name;
    EXPECT_EQ(name->text(), "") << c.Name;
    EXPECT_EQ(areaUnit->text(), "") << c.Name;
    EXPECT_EQ(lengthUnit->text(), "") << c.Name;
    // Taken from the document, not written as 0, so the check holds whether or not the replacement
    // leaves the image segmented.
    EXPECT_EQ(Readout("Total").toStdString(), std::to_string(s.SegmentCount)) << c.Name;
    EXPECT_EQ(Readout("Selected").toStdString(), std::to_string(s.SelectedCount)) << c.Name;
    // These hold for an image without segments. One that has been segmented may rightly show areas
    // and features.
    if (s.SegmentCount == 0) {
      EXPECT_EQ(Readout("Area Sum"), "0") << c.Name;
      EXPECT_EQ(ListLines(), std::vector<std::string>{}) << c.Name;
      EXPECT_EQ(UnitEdit(UnitField::SegmentArea)->text(), "") << c.Name << ": no segment to measure";
    }
  }
}

TEST_F(SetUnitPanelTest, WithoutADocumentThePanelShowsNothing) {
  ASSERT_NE(OpenPanel(PanelKind::SetUnit), nullptr);
  // Goes through the fields by number, so a field added to the enumeration is covered as well.
  for (int k = 0; k < int(UnitFieldCount); ++k) EXPECT_EQ(UnitEdit(UnitField(k))->text(), "") << k;
  Type(UnitEdit(UnitField::UnitsPerPixel), "3");
  Enter(UnitEdit(UnitField::UnitsPerPixel));
  // With no document there is no scale to change, so the reciprocal of 3 does not appear.
  EXPECT_EQ(UnitEdit(UnitField::PixelsPerUnit)->text(), "");
}

}  // namespace
