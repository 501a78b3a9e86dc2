// The segmentation and selection panels on real widgets, with the real pipeline behind them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>

#include "analysis/connect.h"
#include "operations/pipeline.h"
#include "tests/gui/gui_fixture.h"
#include "tests/test_support.h"
#include "ui/command_ids.h"
#include "ui/slider_action_panel_qt.h"

namespace {

// Squares of four grey levels (60, 120, 180, 240) and three sizes on a black ground.
int SteppedSquares(int x, int y) {
  // Integer division picks the grid cell and the remainder gives the place within it. Pixel (110,
  // 60) has cell 2, size 8 + 12 = 20 and offsets 10 and 10, so it is inside its square and gets 60
  // * 3 = 180. Pixel (130, 60) has cx 30, past the 20 wide square, and stays ground at 0.
  const int cell = x / 50;
  const int size = 8 + 12 * (y / 50);  // 8, 20, 32 pixels wide by row of cells
  const int cx = x % 50, cy = y % 50;
  return cx < size && cy < size ? 60 * (cell + 1) : 0;
}

// The tests drive the panels by mouse and key, then read the outcome from three places: the
// widgets, the shared AppSettings() and the document's Segmenter. Opening an image already brings
// up the tool panels, so many tests look a panel up without first sending a command.
class PanelTest : public GuiTest {
 protected:
  // Returns a reference into the open document, not a copy. A test can therefore hold it across
  // drags and clicks and see the new counts without fetching it again.
  Segmenter& OpenSquares(const std::string& name, int width = 200, int height = 150) {
    CChildFrame* frame = Open(WriteGreyBitmap(name, width, height, SteppedSquares));
    // EXPECT rather than ASSERT, since a fatal gtest assertion needs a function returning void.
    EXPECT_NE(frame, nullptr);
    return frame->Document()->Seg;
  }
  // Gives null when the panel is not open, because dynamic_cast of a null pointer is null.
  CSliderActionPanel* Slider() const { return dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction)); }
  // Finds a control by its exact text, including the & of the mnemonic, so "Area" would not match
  // "&Area". For a line edit the text is its current content. The first match wins, and null means
  // the panel has no such widget. The panel itself must be open.
  template <typename Widget>
  Widget* Control(PanelKind kind, const QString& text) const {
    for (Widget* w : App().Panel(kind)->findChildren<Widget*>())
      if (w->text() == text) return w;
    return nullptr;
  }
  // Drags the trackbar's thumb from where it stands to `position`, in steps, and calls
  // `during` after each step while the thumb is still held.
  void DragTrackbar(int position, const std::function<void()>& during = {}) {
    QSlider* bar = Slider()->Trackbar();
    // The style works out the thumb's rectangle from an option, so the option must carry the bar's
    // current range and value. With the default option the thumb would be looked for in the wrong
    // place and the press below could miss it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    // The thumb's centre can travel the groove's width less one thumb width, since half a thumb
    // stays free at either end.
    const int span = groove.width() - handle.width();
    QPoint at = handle.center();
    // The press must hit the thumb itself. A press on the bare groove is a page step or a jump in
    // Qt, depending on the style, and not the start of a drag.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    // Takes the position as a percentage of the travel, which fits a bar running from 0 to 100.
    // With a groove at 0, 200 wide, and a thumb 20 wide, position 60 gives 0 + 10 + 180 * 60 / 100
    // = 118.
    const int targetX = groove.x() + handle.width() / 2 + span * position / 100;
    for (int step = 1; step <= 4; ++step) {
      // Each step is measured from the thumb's starting centre, so rounding does not add up. From
      // 10 to 118 the pointer visits 37, 64, 91 and 118, and the fourth step lands exactly on the
      // target.
      at.setX(handle.center().x() + (targetX - handle.center().x()) * step / 4);
      QTest::mouseMove(bar, at);
      // Runs after the move has been delivered and before the release, so it sees the state during
      // a drag.
      if (during) during();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
  }
};

TEST_F(PanelTest, OpeningASmallImageSegmentsItAtOnce) {
  Segmenter& s = OpenSquares("small.bmp");
  // The default size of OpenSquares, 200 x 150.
  EXPECT_EQ(s.PixelCount, 30000u);
  EXPECT_GT(s.SegmentCount, 1u);
  EXPECT_EQ(s.Features.size(), s.SegmentCount) << "the full analysis ran";
  // The box is looked up by its content, so finding it is the check: a passes box holding another
  // number would give null.
  ASSERT_NE(Control<QLineEdit>(PanelKind::Segment, QStringLiteral("1")), nullptr) << "the passes box shows 1";
  EXPECT_TRUE(Control<QRadioButton>(PanelKind::Segment, QStringLiteral("&Threshold"))->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(PanelKind::Segment, QStringLiteral("&Group"))->isEnabled());
}

TEST_F(PanelTest, ALargeImageIsSegmentedByTheFirstSegmentPanelOnlyAndLaterOnesWait) {
  Segmenter& first = OpenSquares("large1.bmp", 300, 219);  // 65700 pixels
  EXPECT_GT(first.SegmentCount, 0u) << "opening the Segment panel segments once";
  // Same size and pattern as the first image, so the difference in outcome comes from the panel
  // already being open.
  Segmenter& second = OpenSquares("large2.bmp", 300, 219);
  EXPECT_EQ(second.SegmentCount, 0u) << "with the panel open, a large image waits for the user";
}

TEST_F(PanelTest, DraggingTheTrackbarRetracesLiveAndCompletesTheAnalysisOnRelease) {
  Segmenter& s = OpenSquares("drag.bmp");
  const std::uint32_t before = s.SegmentCount;
  // The baseline for the drag: the feature table matches the segments now, so a table still of
  // this size while the segment count moves shows that the analysis has not run again.
  ASSERT_EQ(s.Features.size(), before);
  std::vector<std::uint32_t> counts;
  bool previewWhileHeld = true, analysisDeferred = true;
  DragTrackbar(60, [&] {
    counts.push_back(s.SegmentCount);
    // Both flags are joined with their former value, so one bad step out of the four leaves them
    // false to the end.
    previewWhileHeld = previewWhileHeld && AppSettings().DragPreview;
    analysisDeferred = analysisDeferred && s.Features.size() == before;
  });
  EXPECT_TRUE(previewWhileHeld);
  EXPECT_TRUE(analysisDeferred) << "features wait for the release";
  // The last entry is the count at the final step, with the thumb at its target but still held.
  EXPECT_NE(counts.back(), before) << "the segments were traced again during the drag";
  EXPECT_FALSE(AppSettings().DragPreview);
  // Compared with the value the bar reached, not with 60, because whole pixels may not hit the
  // wanted position exactly. The tolerance covers float rounding.
  EXPECT_NEAR(AppSettings().ThresholdFraction, float(Slider()->Trackbar()->value()) / 100.0f, 1e-6);
  // The release adds the analysis but must leave the segments as the last preview had them.
  EXPECT_EQ(s.SegmentCount, counts.back());
  EXPECT_EQ(s.Features.size(), s.SegmentCount) << "the release completed the analysis";
}

// The window's open-and-drag and tilvax-cli must cut the same range: above about 58 % of the
// trackbar a range wider than the grey plane leaves every pixel on one side.
TEST_F(PanelTest, ThePhotographDraggedInTheWindowHasTheSegmentsTheCliFinds) {
  CChildFrame* frame = Open(TestDataPath("coffee.bmp"));
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  // Both targets lie above the 58 % mark. The second drag starts where the first one left the
  // thumb.
  for (const int target : {65, 99}) {
    DragTrackbar(target);
    // The bar's real position is handed to the command line, since a drag may end one step beside
    // its target and the two runs must use the same fraction.
    const int position = Slider()->Trackbar()->value();
    ASSERT_NEAR(position, target, 1);
    // Two decimals hold a whole percentage exactly as text: position 65 becomes "0.65".
    const std::string fraction = QString::number(position / 100.0, 'f', 2).toStdString();
    const CliRun run = RunCli("segment '" + TestDataPath("coffee.bmp") + "' --fraction " + fraction);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Just the first output line is compared; what follows the line break is cut off.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "segments " + std::to_string(s.SegmentCount)) << "at " << fraction;
    // Equal counts would also come out if both sides found a single segment, so this rules out
    // that empty agreement.
    EXPECT_GT(s.SegmentCount, 1u) << "at " << fraction;
  }
}

TEST_F(PanelTest, PageStepsOfTheTrackbarDoNothing) {
  Segmenter& s = OpenSquares("page.bmp");
  // Kept for an exact comparison: the keys must leave the very same float behind, so no tolerance
  // is wanted.
  const float fraction = AppSettings().ThresholdFraction;
  const std::uint32_t count = s.SegmentCount;
  QSlider* bar = Slider()->Trackbar();
  bar->setFocus();
  // Key presses move a slider without a thumb being held, unlike DragTrackbar. The setting and the
  // segments must follow the drag alone.
  QTest::keyClick(bar, Qt::Key_PageUp);
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(AppSettings().ThresholdFraction, fraction);
  EXPECT_EQ(s.SegmentCount, count);
}

TEST_F(PanelTest, AreaOverWithItsSetTrackbarSelectsTheLargeSegments) {
  Segmenter& s = OpenSquares("area.bmp");
  // Enough segments are needed for a threshold to divide them into two groups at the end.
  ASSERT_GT(s.SegmentCount, 3u);
  QCheckBox* area = Control<QCheckBox>(PanelKind::Select, QStringLiteral("&Area"));
  ASSERT_NE(area, nullptr);
  QTest::mouseClick(area, Qt::LeftButton);
  ASSERT_TRUE(AppSettings().SelectCriteria[CriterionArea].Enabled);
  // The Area row's radios and Set button follow its checkbox; Over is the first radio.
  QList<QRadioButton*> radios;
  // The search covers the whole parent of the checkbox, which may hold other rows too. Being
  // enabled is what marks out the Area row, as it was just switched on. If several buttons are
  // enabled, the last one found is kept.
  QPushButton* set = nullptr;
  for (QRadioButton* radio : area->parentWidget()->findChildren<QRadioButton*>())
    if (radio->isEnabled()) radios.append(radio);
  for (QPushButton* button : area->parentWidget()->findChildren<QPushButton*>())
    if (button->isEnabled()) set = button;
  // Over and its counterpart. Another number would mean the filter caught a different row, and
  // radios[0] would no longer be Over.
  ASSERT_EQ(radios.size(), 2);
  ASSERT_NE(set, nullptr);
  // On the indicator: a radio without text reacts only there.
  QTest::mouseClick(radios[0], Qt::LeftButton, Qt::NoModifier, QPoint(radios[0]->height() / 2, radios[0]->height() / 2));
  EXPECT_TRUE(AppSettings().SelectCriteria[CriterionArea].Over);
  // From here until the next release the trackbar moves the Area threshold instead of the
  // segmentation threshold.
  QTest::mouseClick(set, Qt::LeftButton);
  EXPECT_TRUE(AppSettings().SliderSetsSelection);
  EXPECT_FALSE(Control<QCheckBox>(PanelKind::SliderAction, QStringLiteral("Pixels"))->isEnabled())
      << "the trackbar's modes are locked while it sets a threshold";
  // Taken after the routing starts and before the drag, so a change can come from the drag alone.
  const std::uint32_t count = s.SegmentCount;
  DragTrackbar(40);
  EXPECT_EQ(s.SegmentCount, count) << "the segmentation is not re-run";
  EXPECT_FALSE(AppSettings().SliderSetsSelection) << "the release ends the routing";
  EXPECT_TRUE(Control<QCheckBox>(PanelKind::SliderAction, QStringLiteral("Pixels"))->isEnabled());
  // Read after the release, when the threshold has its final value.
  const float threshold = AppSettings().SelectCriteria[CriterionArea].Threshold;
  std::uint32_t selected = 0;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    // The comparison is strict: a segment whose area equals the threshold is not selected.
    EXPECT_EQ(s.Selected[i] != 0, s.Features[i][FeatureArea] > threshold) << "segment " << i << " area " << s.Features[i][FeatureArea];
    // Selected holds 0 or 1 per segment here, so the sum is the number selected and must agree
    // with the separately kept SelectedCount.
    selected += s.Selected[i];
  }
  EXPECT_EQ(s.SelectedCount, selected);
  // With the next check this proves that the threshold falls between the areas. If it selected
  // nothing or everything, the loop above would say little.
  EXPECT_GT(selected, 0u);
  EXPECT_LT(selected, s.SegmentCount) << "the small squares stay rejected";
}

TEST_F(PanelTest, PanelsShowTheSettingsWhenTheyOpen) {
  // The settings are written before the commands open the panels, since the test is about what a
  // panel reads while opening.
  AppSettings().MouseMode = MouseModeKind::Zoom;
  AppSettings().DistanceMeasure = DistanceHueSat;
  AppSettings().SelectedContourStyle = ContourStyle::NoContour;  // no button stores it: none shows checked
  Frame()->RouteCommand(CmdMouse);
  Frame()->RouteCommand(CmdDistance);
  Frame()->RouteCommand(CmdDisplay);
  EXPECT_TRUE(Control<QRadioButton>(PanelKind::Mouse, QStringLiteral("&Zoom"))->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(PanelKind::Distance, QStringLiteral("Hue + &Saturation"))->isChecked());
  // Checked along with Hue + Saturation, so the two radios belong to separate groups: within one
  // exclusive group Qt would leave a single radio checked.
  EXPECT_TRUE(Control<QRadioButton>(PanelKind::Distance, QStringLiteral("&Intensity"))->isChecked());
  for (const char* contour : {"&White", "&Black", "&Red"})
    EXPECT_FALSE(Control<QRadioButton>(PanelKind::DisplayOptions, QString::fromUtf8(contour))->isChecked()) << contour;
  // On its indicator: the panel is as wide as its caption, the radio as wide as the panel,
  // and only the indicator and the text take clicks.
  QRadioButton* select = Control<QRadioButton>(PanelKind::Mouse, QStringLiteral("&Select"));
  QTest::mouseClick(select, Qt::LeftButton, {}, QPoint(8, select->height() / 2));
  EXPECT_EQ(AppSettings().MouseMode, MouseModeKind::Select);
}


// A bright frame around a dark ring around a bright centre: three segments, each the parent
// of the next, 190 grey levels apart.
int NestedRings(int x, int y) {
  // On the 60 x 40 image this frame is 5 pixels thick on all four sides, and the centre covers
  // columns 25 to 34 and rows 15 to 24. Pixel (2, 20) is frame and gives 200, (15, 20) is ring and
  // gives 10, (30, 20) is centre and gives 200.
  const bool frame = x < 5 || x >= 55 || y < 5 || y >= 35;
  const bool centre = x >= 25 && x < 35 && y >= 15 && y < 25;
  return frame || centre ? 200 : 10;
}

TEST_F(PanelTest, EveryConnectButtonStoresItsModeAndJoinsAtOnce) {
  CChildFrame* frame = Open(WriteGreyBitmap("rings.bmp", 60, 40, NestedRings));
  ASSERT_NE(frame, nullptr);
  Segmenter& s = frame->Document()->Seg;
  CPanel* panel = App().Panel(PanelKind::Connect);
  ASSERT_NE(panel, nullptr) << "the tool panels for a new image include Connect";
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Connect"));
  QGroupBox* box = panel->findChild<QGroupBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), QStringLiteral("Nearest neigbour"));
  // After is the segment count left from the three rings. Holes to Parent gives 1, as the ring
  // joins the frame and the centre joins the ring. Selected merges the frame and the ring and
  // leaves the centre, so 2. Same Parent stays at 3, because no two of the rings are siblings.
  const struct {
    const char* Text;
    ConnectModeKind Mode;
    bool InBox;
    std::uint32_t After;
  } buttons[] = {
      {"&Full", ConnectModeKind::Full, true, 1},      // each chooses a ring it touches: one chain
      {"&Partly", ConnectModeKind::Partly, true, 3},  // 190 apart is over the limit
      {"&Only Pairs", ConnectModeKind::OnlyPairs, true, 2},
      {"&Holes to Parent", ConnectModeKind::HolesToParent, false, 1},
      {"&Selected", ConnectModeKind::Selected, false, 2},  // the frame and the ring are selected below
      {"&Same Parent", ConnectModeKind::SameParent, false, 3},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.Text);
    AppSettings().ConnectMode = ConnectModeKind(-1);  // no mode: the button must store its own
    // Joining lowers the count, so the rings are segmented afresh for each button; otherwise the
    // second one would start from the single segment Full left.
    SegmentCurrentDocument();
    ASSERT_EQ(s.SegmentCount, 3u);
    // Set after segmenting, one entry per segment: the frame and the ring are marked, the centre
    // is not. The size must match the count of 3 asserted above.
    s.Selected = {1, 1, 0};
    QPushButton* button = Control<QPushButton>(PanelKind::Connect, QString::fromUtf8(b.Text));
    ASSERT_NE(button, nullptr);
    // Checks the layout: a button belongs to the group box exactly when InBox says so.
    EXPECT_EQ(button->parent() == box, b.InBox);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(AppSettings().ConnectMode, b.Mode);
    EXPECT_EQ(s.SegmentCount, b.After);
  }
}

TEST_F(PanelTest, EnterAndEscapeCloseTheConnectPanel) {
  OpenSquares("connectclose.bmp");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    // The panel may already be open along with the image. Once the first key has closed it, the
    // command brings it back for the second.
    if (!App().Panel(PanelKind::Connect)) Frame()->RouteCommand(CmdConnect);
    CPanel* panel = App().Panel(PanelKind::Connect);
    ASSERT_NE(panel, nullptr);
    panel->activateWindow();
    panel->setFocus();
    QTest::keyClick(panel, key);
    // Lets pending events run, so that the closing is complete before the panel is looked up.
    QApplication::processEvents();
    EXPECT_EQ(App().Panel(PanelKind::Connect), nullptr) << "key " << key;
  }
}

}  // namespace

namespace {

TEST_F(PanelTest, EnterAndEscapeCloseTheSelectPanelAlikeWhereverTheFocusIs) {
  OpenSquares("enterclose.bmp");
  // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tried.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    Frame()->RouteCommand(CmdSelect);
    CPanel* panel = App().Panel(PanelKind::Select);
    ASSERT_NE(panel, nullptr);
    panel->activateWindow();
    // Looked up anew in each pass, because the widgets of the former pass belonged to a panel that
    // has been closed.
    QCheckBox* area = Control<QCheckBox>(PanelKind::Select, QStringLiteral("&Area"));
    ASSERT_NE(area, nullptr);
    area->setFocus();
    QTest::keyClick(area, key);
    QApplication::processEvents();
    EXPECT_EQ(App().Panel(PanelKind::Select), nullptr) << "key " << key << " on a checkbox";
    EXPECT_FALSE(AppSettings().SelectCriteria[CriterionArea].Enabled) << "the key toggles nothing";
  }
  Frame()->RouteCommand(CmdSelect);
  QLineEdit* box = App().Panel(PanelKind::Select)->findChild<QLineEdit*>();
  ASSERT_NE(box, nullptr);
  // The key goes straight to the box, so this covers Enter in a text field, which a line edit
  // handles in its own way.
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(App().Panel(PanelKind::Select), nullptr) << "Enter in a threshold box";

  // On a focused push button Enter presses the button and the panel stays.
  Frame()->RouteCommand(CmdSelect);
  QPushButton* all = nullptr;
  for (QPushButton* b : App().Panel(PanelKind::Select)->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("&All")) all = b;
  ASSERT_NE(all, nullptr);
  all->setFocus();
  QTest::keyClick(all, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_NE(App().Panel(PanelKind::Select), nullptr) << "Enter on a button";
  // Shows that the key did press the button and was not merely ignored: All leaves no segment
  // unselected.
  EXPECT_EQ(CurrentSegmenter()->SelectedCount, CurrentSegmenter()->SegmentCount) << "Enter pressed All";
}

}  // namespace
