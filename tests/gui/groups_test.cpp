// Pick Groups, the Group method and the group keys on a real photograph.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <filesystem>

#include "analysis/group_classifier.h"
#include "model/example_groups.h"
#include "operations/mouse_modes.h"
#include "segment/group_labels.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/panel_registry.h"

namespace fs = std::filesystem;

namespace {

// Tests the picking of colour groups with the mouse and the keys that keep example groups, using
// real clicks and key presses on an opened photograph. OpenPhoto prepares the view, DistinctPixels
// chooses two image pixels far apart in brightness, and Over turns them into view positions to
// click. Radio finds the panel buttons that start picking or choose the Group method. Results are
// read back from the document's segmenter, the shared settings and the two group lists.
class GroupsGui : public GuiTest {
 protected:
  CTilvaxView* OpenPhoto() {
    // Has to be set before Open, since opening already runs the first segmentation.
    AppSettings().ThresholdFraction = 0.4f;  // many segments, dark and bright
    CChildFrame* frame = Open(TestDataPath("chelsea.bmp"));
    if (!frame) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    // Work the windows queue after opening (the first segmentation included) is done first.
    QTest::qWait(50);
    return frame->View();
  }
  static QPoint Over(const CTilvaxView* view, int x, int y) {
    // The drawn scale, which the screen fit may hold below the magnification.
    const ViewState& v = view->State();
    // Image rows count from the bottom and view rows from the top, so y is subtracted from the
    // display height; the added 0.5 aims at the middle of the pixel. With a scale of 0.5, a source
    // rectangle at 0,0 and a display height of 150, pixel (10, 20) gives 5.25 and 139.75, which
    // become (5, 139).
    const double scale = double(v.DisplayWidth) / double(v.SourceRect.Width);
    return {int((x - v.SourceRect.X + 0.5) * scale), int(v.DisplayHeight - (y - v.SourceRect.Y + 0.5) * scale)};
  }
  // Matches the full button text, ampersand included. The result is null when the panel does not
  // exist or has no such button.
  QAbstractButton* Radio(PanelKind kind, const char* text) {
    CPanel* panel = App().Panel(kind);
    if (!panel) return nullptr;
    for (QRadioButton* r : panel->findChildren<QRadioButton*>())
      if (r->text() == QString::fromUtf8(text)) return r;
    return nullptr;
  }
  // Two pixels whose segments differ most in colour, found on a coarse grid among segments
  // large enough that a click one pixel off still lands on them (the view may draw at half
  // size).
  static std::pair<std::pair<int, int>, std::pair<int, int>> DistinctPixels(const Segmenter& s) {
    std::pair<int, int> dark{0, 0}, bright{0, 0};
    float lo = 1e9f, hi = -1;
    // Starting at 5 keeps the block of two pixels either way from reaching below row or column 0.
    for (std::uint32_t y = 5; y < s.Height; y += 20)
      for (std::uint32_t x = 5; x < s.Width; x += 20) {
        // Labels are stored row after row, so in an image 100 wide pixel (5, 25) has index 2505.
        const std::uint32_t seg = LabelAt(s, std::uint64_t(y) * s.Width + x);
        bool inside = true;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            inside = inside && LabelAt(s, std::uint64_t(int(y) + dy) * s.Width + std::uint64_t(int(x) + dx)) == seg;
        if (!inside) continue;
        // The sum of the three channel means serves as brightness, so the pair returned is the
        // darkest and the brightest segment met on the grid. On a tie the first one found stays.
        const float v = s.Features[seg][FeatureBlueMean] + s.Features[seg][FeatureGreenMean] + s.Features[seg][FeatureRedMean];
        if (v < lo) lo = v, dark = {int(x), int(y)};
        if (v > hi) hi = v, bright = {int(x), int(y)};
      }
    return {dark, bright};
  }
};

TEST_F(GroupsGui, PickingTwoGroupsBringsThePanelsBackAndTheGroupMethodUsesThem) {
  CTilvaxView* view = OpenPhoto();
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 1u);
  QAbstractButton* pick = Radio(PanelKind::Mouse, "&Pick Groups");
  ASSERT_NE(pick, nullptr);
  pick->click();
  CPanel* message = App().Panel(PanelKind::Message);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->windowTitle(), QStringLiteral("Message"));
  EXPECT_TRUE(message->findChild<QLabel*>(QStringLiteral("MessageText"))->text().contains(QStringLiteral("right-click"), Qt::CaseInsensitive));
  for (PanelKind kind : ShowAllOrder)
    if (CPanel* p = App().Panel(kind)) {
      // While picking is on, the panels in this list are hidden; they must be back once it ends.
      EXPECT_FALSE(p->isVisible()) << PanelRegistry(kind).Caption;
    }
  EXPECT_FALSE(Radio(PanelKind::Segment, "&Group")->isEnabled());

  const auto [dark, bright] = DistinctPixels(s);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, dark.first, dark.second));
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, bright.first, bright.second));
  EXPECT_EQ(ColourGroups().Groups.size(), 2u);
  // The right click ends picking without taking the colour under it, so the count stays at 2.
  QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, Over(view, 10, 10));
  QApplication::processEvents();

  EXPECT_EQ(ColourGroups().Groups.size(), 2u);
  EXPECT_EQ(App().Panel(PanelKind::Message), nullptr);
  for (PanelKind kind : ShowAllOrder)
    if (CPanel* p = App().Panel(kind)) {
      EXPECT_TRUE(p->isVisible()) << PanelRegistry(kind).Caption;
    }
  EXPECT_EQ(AppSettings().MouseMode, MouseModeKind::Info);
  EXPECT_TRUE(Radio(PanelKind::Mouse, "&Info")->isChecked());
  // The button was disabled before picking; two picked groups are what enables it.
  QAbstractButton* group = Radio(PanelKind::Segment, "&Group");
  ASSERT_TRUE(group->isEnabled());

  group->click();
  ASSERT_EQ(AppSettings().SegmentMethod, MethodGroup);
  ASSERT_GT(s.SegmentCount, 1u);
  // Every segment carries one of the two labels, and neighbours carry different ones: equal
  // labels would have made them one segment.
  std::vector<std::array<float, 3>> colours;
  for (const SegmentFeatures& g : ColourGroups().Groups)
    colours.push_back({g[FeatureBlueMean], g[FeatureGreenMean], g[FeatureRedMean]});
  std::vector<std::uint32_t> label(s.SegmentCount);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    const SegmentFeatures& f = s.Features[seg];
    // A segment's label is the index of the picked colour nearest to its own mean colour.
    label[seg] = NearestColourGroup(colours, f[FeatureBlueMean], f[FeatureGreenMean], f[FeatureRedMean]);
  }
  // The neighbours of a segment lie in NeighbourList from its own start up to the start of the
  // next segment. With starts 0, 3, 5, segment 1 owns entries 3 and 4.
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    for (std::uint32_t e = s.NeighbourStart[seg]; e < s.NeighbourStart[seg + 1]; ++e)
      EXPECT_NE(label[seg], label[s.NeighbourList[e]]) << seg;
}

// Two groups of one colour would make the Group method give one segment: a colour is taken
// once, and the status bar says why the second click took nothing.
TEST_F(GroupsGui, PickingAColourASecondTimeIsRefusedAndSaidSo) {
  CTilvaxView* view = OpenPhoto();
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  Radio(PanelKind::Mouse, "&Pick Groups")->click();
  const auto [dark, bright] = DistinctPixels(s);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, dark.first, dark.second));
  ASSERT_EQ(ColourGroups().Groups.size(), 1u);
  // One pixel to the right is still the same segment, because DistinctPixels accepts only pixels
  // whose surrounding block carries one label. The 600 ms delay is longer than Qt's default
  // double-click interval, so this counts as a separate click.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, dark.first + 1, dark.second), 600);
  EXPECT_EQ(ColourGroups().Groups.size(), 1u) << "the same segment again";
  EXPECT_EQ(Frame()->StatusText(), QStringLiteral("This colour is colour group 1 already: 1 picked"));
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Over(view, bright.first, bright.second), 600);
  EXPECT_EQ(ColourGroups().Groups.size(), 2u);
  EXPECT_EQ(Frame()->StatusText(), QStringLiteral("Picking colour groups: 2 picked"));
}

TEST_F(GroupsGui, ClosingMessageEndsPickingToo) {
  ASSERT_NE(OpenPhoto(), nullptr);
  Radio(PanelKind::Mouse, "&Pick Groups")->click();
  ASSERT_NE(App().Panel(PanelKind::Message), nullptr);
  // Closing the panel must have the same effect as the right click: the mode returns to Info and
  // the hidden panels come back.
  App().Panel(PanelKind::Message)->close();
  QApplication::processEvents();
  EXPECT_EQ(AppSettings().MouseMode, MouseModeKind::Info);
  EXPECT_TRUE(App().Panel(PanelKind::Mouse)->isVisible());
  EXPECT_FALSE(Radio(PanelKind::Segment, "&Group")->isEnabled()) << "no group was picked";
}

TEST_F(GroupsGui, KeysASLCAndOneActOnAPhotograph) {
  const fs::path dir = fs::temp_directory_path() / "tilvax-groups-keys";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const QString before = QDir::currentPath();
  // The S key writes groupdata.dat into the current folder, so the test moves to an empty one of
  // its own first.
  QDir::setCurrent(QString::fromStdString(dir.string()));
  CTilvaxView* view = OpenPhoto();
  ASSERT_NE(view, nullptr);
  Segmenter& s = view->Document()->Seg;
  ASSERT_GE(s.SegmentCount, 4u);
  const auto [dark, bright] = DistinctPixels(s);
  const std::uint32_t a = LabelAt(s, std::uint64_t(dark.second) * s.Width + std::uint64_t(dark.first));
  const std::uint32_t b = LabelAt(s, std::uint64_t(bright.second) * s.Width + std::uint64_t(bright.first));
  ASSERT_NE(a, b);
  // The A key makes an example group from the selected segment and clears the selection, so b has
  // to be selected anew before the second press.
  SelectSegment(s, a);
  QTest::keyClick(view, Qt::Key_A);
  EXPECT_EQ(ExampleGroups().GroupCount, 1u);
  EXPECT_EQ(s.SelectedCount, 0u);
  SelectSegment(s, b);
  QTest::keyClick(view, Qt::Key_A);
  ASSERT_EQ(ExampleGroups().GroupCount, 2u);
  QTest::keyClick(view, Qt::Key_S);
  EXPECT_EQ(fs::file_size(dir / "groupdata.dat"), 548u);
  // The folder too: the name alone does not say where the file went.
  const QString written = QString::fromStdString((fs::absolute(dir) / "groupdata.dat").lexically_normal().string());
  EXPECT_EQ(Frame()->statusBar()->currentMessage(), QStringLiteral("Wrote 2 groups to ") + written);
  // Clearing the groups in memory first shows that the two counted after L were read from the
  // file.
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_EQ(ExampleGroups().GroupCount, 0u);
  QTest::keyClick(view, Qt::Key_L);
  ASSERT_EQ(ExampleGroups().GroupCount, 2u);
  // Key 1 selects the segments nearest to the first group, index 0. That group was made from a, so
  // a must be selected and b, the source of the second group, must not.
  QTest::keyClick(view, Qt::Key_1);
  EXPECT_TRUE(IsSelected(s, a));
  EXPECT_FALSE(IsSelected(s, b));
  std::uint32_t members = 0;
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
    if (NearestGroup(ExampleGroups(), s.Features[seg], s.FeatureShown) == 0) ++members;
  // Counting the members independently also catches segments that were selected wrongly or left
  // out, beyond a and b.
  EXPECT_EQ(s.SelectedCount, members);
  // The current folder belongs to the whole process, so it is put back for later tests, and before
  // the folder it pointed to is deleted.
  QDir::setCurrent(before);
  fs::remove_all(dir);
}

}  // namespace
