// The Select panel's histogram on real widgets: its bins count what the feature table holds,
// its line follows the routed trackbar's threshold as the thumb is dragged, hovering a bar
// names its range and count, and a new segmentation is counted anew.
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>

#include "analysis/features.h"
#include "operations/session.h"
#include "tests/gui/gui_fixture.h"
#include "ui/select_histogram_qt.h"
#include "ui/select_panel_qt.h"
#include "ui/slider_action_panel_qt.h"

namespace {

// Squares of four grey levels and three sizes on a black ground.
int SteppedSquares(int x, int y) {
  // The row of cells sets the size and the column sets the grey level. Pixel (160, 110) has size 8
  // + 24 = 32 and offsets 10 and 10, so it gets 60 * 4 = 240. Pixel (45, 110) has offset 45,
  // beyond the 32, and is ground.
  const int size = 8 + 12 * (y / 50);
  return x % 50 < size && y % 50 < size ? 60 * (x / 50 + 1) : 0;
}

// The tests compare three things that must agree: the Segmenter's feature table, the threshold in
// AppSettings() and what the histogram view reports through Shown(), PlotArea() and LineX().
class SelectHistogramTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The reset comes after the base class at both ends, so a test starts from a reset session and
    // leaves a reset one behind for tests of other fixtures.
    ResetSession();
  }
  void TearDown() override {
    GuiTest::TearDown();
    ResetSession();
  }
  CSelectPanel* Panel() const { return dynamic_cast<CSelectPanel*>(App().Panel(PanelKind::Select)); }
  // Needs the Select panel to be open, as the panel pointer is used directly.
  CHistogramView* HistogramView() const { return Panel()->HistogramView(); }
  QSlider* Trackbar() const { return dynamic_cast<CSliderActionPanel*>(App().Panel(PanelKind::SliderAction))->Trackbar(); }
  // The Area row's checkbox, its Over radio and its Set button.
  void AreaOverWithItsSetButton() {
    QCheckBox* area = nullptr;
    for (QCheckBox* box : Panel()->findChildren<QCheckBox*>())
      if (box->text() == "&Area") area = box;
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area, Qt::LeftButton);
    QList<QRadioButton*> radios;
    QPushButton* set = nullptr;
    // The parent may hold the controls of other criteria as well. Just the row whose checkbox was
    // clicked above counts as enabled here, which leaves its two radios, Over first.
    for (QRadioButton* radio : area->parentWidget()->findChildren<QRadioButton*>())
      if (radio->isEnabled()) radios.append(radio);
    for (QPushButton* button : area->parentWidget()->findChildren<QPushButton*>())
      if (button->isEnabled()) set = button;
    ASSERT_EQ(radios.size(), 2);
    ASSERT_NE(set, nullptr);
    QTest::mouseClick(radios[0], Qt::LeftButton, Qt::NoModifier, QPoint(radios[0]->height() / 2, radios[0]->height() / 2));
    QTest::mouseClick(set, Qt::LeftButton);
    // What the callers rely on: the next drag moves the Area threshold and does not segment the
    // image again.
    ASSERT_TRUE(AppSettings().SliderSetsSelection);
  }
  // Drags the thumb to `position` in steps, calling `during` after each while it is held.
  void DragTrackbar(int position, const std::function<void()>& during = {}) {
    QSlider* bar = Trackbar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    // Both values must be the bar's current ones, or the style would compute the thumb at another
    // place and the press would not pick it up.
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    QPoint at = handle.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    // Aims the thumb's centre, so half a thumb is added and a whole one is taken off the travel. A
    // groove at 2, 100 wide, with a thumb 10 wide puts position 40 at 2 + 5 + 36 = 43.
    const int targetX = groove.x() + handle.width() / 2 + (groove.width() - handle.width()) * position / 100;
    for (int step = 1; step <= 4; ++step) {
      at.setX(handle.center().x() + (targetX - handle.center().x()) * step / 4);
      QTest::mouseMove(bar, at);
      if (during) during();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
  }
};

// The pointer moving over the widget without a button, as hovering does.
void Hover(QWidget* w, QPoint at) {
  // Neither a pressed button nor a held one is named, which is what tells hovering from dragging.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers at once, so the tool tip can be read on return. It takes no ownership, so
  // the event may live on the stack.
  QApplication::sendEvent(w, &move);
}

// Counted straight from the feature table, bin by bin, with the bins' own edges.
std::vector<std::uint32_t> AreasPerBin(const Segmenter& s, const Histogram& h) {
  // Edges must hold one value more than Counts, as bin k runs from Edges[k] to Edges[k + 1].
  std::vector<std::uint32_t> counts(h.Counts.size(), 0);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    const double area = s.Features[i][FeatureArea];
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const bool last = k + 1 == counts.size();
      // Bins take their lower edge but not the upper one, except the last, which takes both so
      // that the largest area is counted. With edges 0, 10 and 20, an area of 10 goes into bin 1
      // and so does 20. A value outside the edges is counted nowhere.
      if (area >= h.Edges[k] && (area < h.Edges[k + 1] || (last && area == h.Edges[k + 1]))) ++counts[k];
    }
  }
  return counts;
}

TEST_F(SelectHistogramTest, BinsCountTheFeatureTableAndTheLineFollowsTheRoutedTrackbar) {
  CChildFrame* frame = Open(WriteGreyBitmap("histogram.bmp", 200, 150, SteppedSquares));
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  ASSERT_GT(s.SegmentCount, 5u);
  ASSERT_NE(Panel(), nullptr);
  Panel()->show();
  // The plot area and the drawn picture depend on the widget's real size, so the window must be on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel()));
  AreaOverWithItsSetButton();
  const CriterionHistogram& shown = HistogramView()->Shown();
  EXPECT_EQ(shown.ValueName, "Area");
  ASSERT_FALSE(shown.Bins.Counts.empty());
  // The bins span exactly the smallest to the largest area, hence no tolerance on either end.
  EXPECT_EQ(shown.Bins.Edges.front(), FeatureMinimum(s, FeatureArea));
  EXPECT_EQ(shown.Bins.Edges.back(), FeatureMaximum(s, FeatureArea));
  EXPECT_EQ(shown.Bins.Counts, AreasPerBin(s, shown.Bins));

  int steps = 0;
  DragTrackbar(40, [&] {
    // While the thumb is held, the line stands where the threshold the thumb set is.
    const float threshold = AppSettings().SelectCriteria[CriterionArea].Threshold;
    const double lo = FeatureMinimum(s, FeatureArea), hi = FeatureMaximum(s, FeatureArea);
    // The line's place as a fraction of the value range, held at the plot's border when the
    // threshold lies outside it.
    const double expected = std::clamp((threshold - lo) / (hi - lo), 0.0, 1.0);
    // The bar reaches 5 % of the range beyond both ends: position 0 gives -0.05, 40 gives 0.39 and
    // 100 gives 1.05. The threshold can thus pass below the smallest and above the largest area.
    const double x = 1.1 * Trackbar()->value() / 100.0 - 0.05;
    // The threshold is stored as a float, so this tolerance is wider than for the line below,
    // which is derived from that same stored value.
    EXPECT_NEAR(expected, std::clamp(x, 0.0, 1.0), 1e-6) << "the routed trackbar sets the threshold";
    EXPECT_NEAR(HistogramView()->Shown().LineFraction, expected, 1e-9) << "at position " << Trackbar()->value();
    const QRectF plot = HistogramView()->PlotArea();
    EXPECT_NEAR(HistogramView()->LineX(), plot.left() + expected * plot.width(), 1e-9);
    ++steps;
  });
  // Without this, a drag that ran none of the checks above would pass unnoticed.
  ASSERT_EQ(steps, 4);
  // The line is drawn where it is said to be: red at its column, half way up the plot.
  const QImage picture = HistogramView()->grab().toImage();
  const QRectF plot = HistogramView()->PlotArea();
  const QColor at = picture.pixelColor(int(HistogramView()->LineX()), int(plot.center().y()));
  // Wide limits instead of an exact colour leave room for blending at the line's edges.
  EXPECT_GT(at.red(), 180);
  EXPECT_LT(at.green(), 80);
  EXPECT_EQ(HistogramView()->Shown().Bins.Counts, AreasPerBin(s, HistogramView()->Shown().Bins)) << "the segments did not change";
}

TEST_F(SelectHistogramTest, HoveringABarNamesItsRangeAndCount) {
  CChildFrame* frame = Open(WriteGreyBitmap("hover.bmp", 200, 150, SteppedSquares));
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  Panel()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel()));
  CHistogramView* view = HistogramView();
  const Histogram& bins = view->Shown().Bins;
  ASSERT_FALSE(bins.Counts.empty()) << "Area is shown until another criterion is touched";
  const std::vector<std::uint32_t> counted = AreasPerBin(s, bins);
  const QRectF plot = view->PlotArea();
  const double span = bins.Edges.back() - bins.Edges.front();
  // The first and the last bin are where an edge mistake would show, the last one also having a
  // closed upper edge.
  for (std::size_t k : {std::size_t(0), bins.Counts.size() - 1}) {
    // The bar's centre as a fraction of the plot. With edges 0, 10, ... 100, bin 9 has its middle
    // at 95 and so at 0.95 of the width, well inside the bar.
    const double middle = ((bins.Edges[k] + bins.Edges[k + 1]) / 2 - bins.Edges.front()) / span;
    Hover(view, QPoint(int(plot.left() + middle * plot.width()), int(plot.center().y())));
    const std::string expected = HistogramBinText(view->Shown(), k);
    EXPECT_EQ(view->toolTip().toStdString(), expected) << "bin " << k;
    // The tool tip is compared with the panel's own text function, so the count in that text is
    // checked against the feature table here, with the singular for exactly one segment.
    const std::string count = ": " + std::to_string(counted[k]) + (counted[k] == 1 ? " segment" : " segments");
    EXPECT_TRUE(expected.ends_with(count)) << expected;
  }
  // A text is still set from the last bar, so this also checks that leaving the bars clears it.
  Hover(view, QPoint(1, 1));
  EXPECT_TRUE(view->toolTip().isEmpty()) << "over the caption, no bar";
}

TEST_F(SelectHistogramTest, ANewSegmentationIsCountedAnew) {
  CChildFrame* frame = Open(WriteGreyBitmap("again.bmp", 200, 150, SteppedSquares));
  ASSERT_NE(frame, nullptr);
  const Segmenter& s = frame->Document()->Seg;
  const std::uint32_t before = s.SegmentCount;
  // Set was not clicked, so this drag moves the segmentation threshold and traces new segments.
  DragTrackbar(70);
  // If the count stayed the same, a histogram left over from before could pass the checks below.
  ASSERT_NE(s.SegmentCount, before);
  const Histogram& bins = HistogramView()->Shown().Bins;
  // Segments the bins leave out are kept in NotCounted, so both together must account for every
  // segment.
  std::uint32_t total = bins.NotCounted;
  for (std::uint32_t n : bins.Counts) total += n;
  EXPECT_EQ(total, s.SegmentCount);
  EXPECT_EQ(bins.Counts, AreasPerBin(s, bins));
}

}  // namespace
