// Bins of a criterion's values: edges and counts worked out by hand, the whole-number bins,
// the log-scaled bars, and the panel's histogram of a real segmentation with its texts.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "analysis/histogram.h"
#include "analysis/selection.h"
#include "operations/pipeline.h"
#include "operations/select_histogram.h"
#include "operations/session.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// These go into NotCounted instead of a bin and take no part in the edges: {NaN, Inf, -Inf} gives
// no edges, no counts and 3 not counted.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Edges holds one entry more than Counts, as bin i runs from Edges[i] to Edges[i + 1]; without a
// finite value both are empty.
struct BinCase {
  const char* Name;
  std::vector<float> Values;
  // The number asked for, not the number that results: three equal whole numbers get a single bin
  // out of 32.
  std::size_t Bins;
  std::vector<double> Edges;
  std::vector<std::uint32_t> Counts;
  bool Whole;
  std::uint32_t NotCounted;
};

// When the whole numbers of the range outnumber the bins, the range is split evenly: 0 and 10 in 4
// bins give a width of 2.5. A value on an inner edge belongs to the bin above it and the largest
// value to the last bin, so 7.5 and 10 share a bin.
const BinCase BinCases[] = {
    {"nothing", {}, 32, {}, {}, false, 0},
    {"nothing finite", {NaN, Inf, -Inf}, 32, {}, {}, false, 3},
    {"one whole number", {3, 3, 3}, 32, {3, 4}, {3}, true, 0},
    {"one fraction", {2.5f, 2.5f}, 32, {2, 3}, {2}, false, 0},
    {"whole numbers with a gap", {0, 1, 1, 3, NaN}, 32, {0, 1, 2, 3, 4}, {1, 2, 0, 1}, true, 1},
    {"more numbers than bins", {0, 10}, 4, {0, 2.5, 5, 7.5, 10}, {1, 0, 0, 1}, false, 0},
    {"values on the edges", {0, 2.5f, 5, 7.5f, 10}, 4, {0, 2.5, 5, 7.5, 10}, {1, 1, 1, 2}, false, 0},
    {"fractions", {0.25f, 0.5f, 0.75f}, 2, {0.25, 0.5, 0.75}, {1, 2}, false, 0},
};

TEST(Histogram, BinsHaveTheEdgesAndCountsWorkedOutByHand) {
  for (const BinCase& c : BinCases) {
    SCOPED_TRACE(c.Name);
    const Histogram h = CountIntoBins(c.Values, c.Bins);
    // Exact comparison works because these edges, such as 2.5 and 0.25, have exact binary forms.
    EXPECT_EQ(h.Edges, c.Edges);
    EXPECT_EQ(h.Counts, c.Counts);
    EXPECT_EQ(h.WholeNumbers, c.Whole);
    EXPECT_EQ(h.NotCounted, c.NotCounted);
  }
}

TEST(Histogram, PositionsAlongTheAxisAndBarHeights) {
  // The edges are 0, 2.5, 5, 7.5 and 10; the last bin takes 7.5 and both tens.
  const Histogram h = CountIntoBins(std::vector<float>{0, 2.5f, 5, 7.5f, 10, 10}, 4);
  EXPECT_EQ(BinOf(h, -3), 0u) << "below the first edge";
  EXPECT_EQ(BinOf(h, 7.4999), 2u);
  EXPECT_EQ(BinOf(h, 7.5), 3u);
  EXPECT_EQ(BinOf(h, 99), 3u) << "beyond the last edge";
  EXPECT_DOUBLE_EQ(AxisFraction(h, 2.5), 0.25);
  EXPECT_DOUBLE_EQ(AxisFraction(h, -1), 0.0) << "a threshold below every value sits at the left end";
  EXPECT_DOUBLE_EQ(AxisFraction(h, 11), 1.0);
  // 0.6 of the axis 0 .. 10 is the value 6, which lies in the bin 5 .. 7.5.
  EXPECT_EQ(BinAtFraction(h, 0.6), 2u);
  EXPECT_EQ(BinAtFraction(h, 1.0), 3u);
  // Counts 1, 1, 1, 3: log 2 / log 4 is one half.
  EXPECT_DOUBLE_EQ(LogBarHeight(h, 0), 0.5);
  EXPECT_DOUBLE_EQ(LogBarHeight(h, 3), 1.0);
  EXPECT_DOUBLE_EQ(LogBarHeight(CountIntoBins(std::vector<float>{0, 10}, 4), 1), 0.0) << "an empty bin";
  EXPECT_DOUBLE_EQ(LogBarHeight(h, 9), 0.0) << "no such bin";
}

// Squares of 2 x 2 and 4 x 4 pixels on a ground: areas 4, 16 and the ground's.
class PanelHistogram : public testing::Test {
 protected:
  void SetUp() override {
    ResetSession();
    // The greys are 20 and 220, so half way is level 120, which parts the squares from the ground.
    AppSettings().ThresholdFraction = 0.5f;
    RunSegmentation(image.Doc, CurrentAnalysisOptions());
  }
  void TearDown() override { ResetSession(); }
  RecordingShell shell;
  TestImage image{20, 10, [](std::uint32_t x, std::uint32_t y) {
    const bool small = x >= 2 && x < 4 && y >= 2 && y < 4;
    const bool large = x >= 10 && x < 14 && y >= 3 && y < 7;
    const bool second = x >= 16 && x < 18 && y >= 5 && y < 7;
    return std::uint8_t(small || large || second ? 220 : 20);
  }};
};

TEST_F(PanelHistogram, CountsEverySegmentsValueAndPlacesTheThreshold) {
  const Segmenter& s = image.Doc.Seg;
  ASSERT_EQ(s.SegmentCount, 4u);
  SelectCriterion& area = AppSettings().SelectCriteria[CriterionArea];
  // Enabled, over, and the threshold, in that order.
  area = {true, true, 100.0f};
  const CriterionHistogram h = SelectPanelHistogram(CriterionArea);
  EXPECT_EQ(h.ValueName, "Area");
  EXPECT_TRUE(h.Over);
  EXPECT_TRUE(h.Enabled);
  ASSERT_EQ(h.Bins.Counts.size(), SelectHistogramBins);
  EXPECT_EQ(h.Bins.Edges.front(), 4.0);
  // The ground's area, 176: the 20 x 10 pixels less the three squares.
  EXPECT_EQ(h.Bins.Edges.back(), 200.0 - 4 - 16 - 4);
  EXPECT_EQ(h.Bins.Counts.front(), 2u) << "both small squares";
  EXPECT_EQ(h.Bins.Counts.back(), 1u) << "the ground";
  EXPECT_DOUBLE_EQ(h.LineFraction, (100.0 - 4.0) / (176.0 - 4.0));
  // Each of the 32 bins is 172 / 32 = 5.375 wide, so the first ends at 9.375.
  EXPECT_EQ(HistogramBinText(h, 0), "4 <= Area < 9.375: 2 segments");
  // The last bin starts at 4 + 172 * 31 / 32 = 170.625, shown with four digits.
  EXPECT_EQ(HistogramBinText(h, SelectHistogramBins - 1), "170.6 <= Area <= 176: 1 segment");
  EXPECT_EQ(HistogramBinText(h, SelectHistogramBins), "") << "no such bin";

  // The ground has depth 0 and the squares depth 1, so the whole-number bins have the edges 0, 1
  // and 2.
  const CriterionHistogram depth = SelectPanelHistogram(CriterionIsHole);
  EXPECT_TRUE(depth.Bins.WholeNumbers);
  EXPECT_EQ(depth.Bins.Counts, (std::vector<std::uint32_t>{1, 3})) << "the ground holds the three squares";
  EXPECT_EQ(HistogramBinText(depth, 1), "Depth 1: 3 segments");
  EXPECT_DOUBLE_EQ(depth.LineFraction, 0.5) << "threshold 1 of the axis 0 .. 2";

  const CriterionHistogram tresh = SelectPanelHistogram(CriterionTresh);
  EXPECT_EQ(tresh.ValueName, "Value");
  EXPECT_DOUBLE_EQ(tresh.Threshold, 20 + 0.5 * 200) << "the segmentation's own level";
  // A criterion without a histogram can still be asked for one and gets empty bins.
  EXPECT_FALSE(HasHistogram(CriterionBorder));
  EXPECT_TRUE(SelectPanelHistogram(CriterionBorder).Bins.Counts.empty());
}

TEST(PanelHistogramWithoutDocument, HasNoBinsButTheCriterionsSettings) {
  ResetSession();
  AppSettings().SelectCriteria[CriterionAspect] = {true, false, 2.0f};
  const CriterionHistogram h = SelectPanelHistogram(CriterionAspect);
  EXPECT_TRUE(h.Bins.Counts.empty());
  EXPECT_EQ(h.Threshold, 2.0);
  EXPECT_FALSE(h.Over);
  ResetSession();
}

}  // namespace
