// The Edge Dif crack graph: cracks where neighbouring colours differ, dead ends pruned.
#include <gtest/gtest.h>
#include <random>

#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/hanging_loops.h"
#include "tests/image_kit.h"
#include "tests/trace_reference.h"

namespace {

using trace_reference::Contour;

class EdgeDif : public ::testing::Test {
 protected:
  void SetUp() override { AppSettings().SegmentMethod = MethodEdgeDif; }
};

// A Segmenter with the given channel planes (rows from row 0) and no classes.
Segmenter PlaneImage(std::uint32_t w, std::uint32_t h, std::vector<std::vector<float>> planes) {
  Segmenter s = ClassImage(w, h, {});
  for (std::size_t c = 0; c < planes.size(); ++c) s.Channel[c] = std::move(planes[c]);
  return s;
}

TEST_F(EdgeDif, DifferencesSumTheSquaresOfTheMeasuresPlanes) {
  struct Case { int Measure; std::vector<float> H, V; };
  // Planes of a 2x2 image, row 0 first.
  const std::vector<float> c0 = {0, 1, 3, 7}, c1 = {0, 2, 0, 0}, c2 = {0, 0, 0, 1};
  const Case cases[] = {{DistanceRgb, {5, 17}, {9, 41}}, {DistanceHueSat, {5, 16}, {9, 40}}, {DistanceGray, {1, 16}, {9, 36}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "measure " << c.Measure);
    AppSettings().DistanceMeasure = c.Measure;
    Segmenter s = PlaneImage(2, 2, {c0, c1, c2});
    ComputeEdgeDifferences(s, AppSettings().DistanceMeasure);
    EXPECT_EQ(s.EdgeDiffH, c.H);
    EXPECT_EQ(s.EdgeDiffV, c.V);
    EXPECT_EQ(s.EdgeDiffMin, std::min(c.H[0], c.V[0]));
    EXPECT_EQ(s.EdgeDiffMax, std::max(c.H[1], c.V[1]));
  }
}

TEST_F(EdgeDif, PairsExactlyAtTheThresholdStayJoined) {
  // Grey differences: right of pixel 0 is 1 (the minimum), right of pixel 2 is 16, above the
  // two pixels of row 0 are 9 and 36. At fraction 0 the threshold is the minimum itself.
  // Transposed, the minimum lies between the two pixels of column 0.
  AppSettings().DistanceMeasure = DistanceGray;
  Segmenter s = PlaneImage(2, 2, {{0, 1, 3, 7}});
  TraceSegmentation(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.SegmentCount, 3u);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{0, 0, 1, 2}));
  s = PlaneImage(2, 2, {{0, 3, 1, 7}});
  TraceSegmentation(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.SegmentCount, 3u);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{0, 1, 0, 2}));
}

TEST_F(EdgeDif, ThresholdAboveEveryDifferenceLeavesOnlyTheFrame) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(0, 255);
  std::vector<std::vector<float>> planes(3, std::vector<float>(12 * 9));
  for (auto& plane : planes)
    for (float& v : plane) v = value(random);
  AppSettings().ThresholdFraction = 1.0f;
  Segmenter s = PlaneImage(12, 9, planes);
  TraceSegmentation(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.SegmentCount, 1u);
  EXPECT_EQ(s.InnerContourCount, 1u);
  EXPECT_EQ(Contour(s.OuterContourVertices, s.OuterContourStart, 0), trace_reference::Frame(12, 9, true));
  EXPECT_EQ(s.SegmentArea, std::vector<std::uint32_t>{12 * 9});
}

// Grey planes built so that only the wanted pairs differ by more than the threshold; the
// values between them ramp in steps too small to crack.
TEST_F(EdgeDif, ChainWithAFreeEndDisappears) {
  // A slit between columns 2 and 3 of rows 0..2, hanging from the frame, ending free at
  // vertex (3,3). Differences: 100 across the slit, at most 25 elsewhere; threshold 49.
  AppSettings().DistanceMeasure = DistanceGray;
  AppSettings().ThresholdFraction = 0.7f;
  Segmenter s = PlaneImage(6, 4, {{0, 0, 0, 10, 10, 10,  //
                                   0, 0, 0, 10, 10, 10,  //
                                   0, 0, 0, 10, 10, 10,  //
                                   0, 2.5f, 5, 7.5f, 10, 10}});
  BuildCrackGrid(s, CurrentAnalysisOptions());
  Segmenter uniform = ClassImage(6, 4, std::vector<std::uint32_t>(24, 0));
  AppSettings().SegmentMethod = MethodThreshold;
  BuildCrackGrid(uniform, CurrentAnalysisOptions());
  EXPECT_EQ(s.CrackGrid, uniform.CrackGrid) << "only the frame is left";
  AppSettings().SegmentMethod = MethodEdgeDif;
  TraceSegmentation(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.SegmentCount, 1u);
  EXPECT_EQ(Contour(s.OuterContourVertices, s.OuterContourStart, 0), trace_reference::Frame(6, 4, true));
}

TEST_F(EdgeDif, LoopHangingOnAChainKeepsTheLoop) {
  // Pixel (4,5) differs from all four neighbours (100 or 289); one more crack runs down from
  // its corner (4,5) to a free end at (4,4) (49). Everything else differs by at most 16;
  // threshold 0.09 * 289.
  AppSettings().DistanceMeasure = DistanceGray;
  AppSettings().ThresholdFraction = 0.3f;
  const std::uint32_t w = 8, h = 8, a = w + 1;
  std::vector<float> plane(w * h, 0.0f);
  const auto at = [&](std::uint32_t x, std::uint32_t y) -> float& { return plane[x + w * y]; };
  at(4, 5) = 10, at(4, 4) = -7, at(3, 3) = -3, at(4, 3) = -4, at(5, 4) = -3;
  Segmenter s = PlaneImage(w, h, {plane});
  BuildCrackGrid(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.CrackGrid[4 + a * 4], 0) << "the chain's free end";
  EXPECT_EQ(s.CrackGrid[4 + a * 5], 1 | 2) << "the loop's corner keeps its two loop cracks";
  EXPECT_EQ(s.CrackGrid[5 + a * 6], 4 | 8);
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 2u);
  ASSERT_EQ(s.InnerContourCount, 2u);
  EXPECT_EQ(Contour(s.InnerContourVertices, s.InnerContourStart, 1),
            (std::vector<std::uint32_t>{4 + a * 5, 4 + a * 6, 5 + a * 6, 5 + a * 5}));
  EXPECT_EQ(s.SegmentArea, (std::vector<std::uint32_t>{63, 1}));
  EXPECT_EQ(s.ParentSegment, (std::vector<std::uint32_t>{w * h, 0}));
}

TEST_F(EdgeDif, ChainJoiningTwoLoopsDoesNotMakeASegmentItsOwnParent) {
  // Islands (2,4) and (6,4) joined by cracks along the bottom of (3..5, 4), which the
  // background reaches from both sides: the background's hole boundary walks that chain
  // in both directions. Differences 400, 169 and 49 crack; at most 16 elsewhere.
  AppSettings().DistanceMeasure = DistanceGray;
  AppSettings().ThresholdFraction = 0.3f;
  const std::uint32_t w = 9, h = 8;
  std::vector<float> plane(w * h, 0.0f);
  const auto at = [&](std::uint32_t x, std::uint32_t y) -> float& { return plane[x + w * y]; };
  at(2, 4) = at(6, 4) = 20;
  at(3, 4) = at(4, 4) = at(5, 4) = 7;
  at(3, 5) = at(4, 5) = at(5, 5) = 3;
  Segmenter s = PlaneImage(w, h, {plane});
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 3u);
  ASSERT_EQ(s.InnerContourCount, 2u);
  EXPECT_EQ(s.InnerContourStart[2] - s.InnerContourStart[1], 14u) << "both loops and the chain twice";
  EXPECT_EQ(s.ParentSegment, (std::vector<std::uint32_t>{w * h, 0, 0}));
  EXPECT_EQ(s.ChildCount, (std::vector<std::uint32_t>{2, 0, 0}));
  EXPECT_EQ(s.SegmentArea, (std::vector<std::uint32_t>{70, 1, 1}));
}

TEST_F(EdgeDif, StructureHangingByItsLowestCornerIsOneHoleContour) {
  // The chain meets nothing else, so (1,1) is the structure's lowest vertex.
  const std::uint32_t w = HangingLoopsWidth, h = HangingLoopsHeight;
  Segmenter s = TraceHangingLoops();
  MarkBorderSegments(s);
  ASSERT_EQ(s.SegmentCount, 3u) << "the background and the two loops' pixels";
  ASSERT_EQ(s.InnerContourCount, 2u);
  // (1,1) (1,2) (1,3) (2,3) (2,2) (1,2) (1,1) (2,1) (3,1) (3,2) (4,2) (4,1) (3,1) (2,1)
  EXPECT_EQ(Contour(s.InnerContourVertices, s.InnerContourStart, 1),
            (std::vector<std::uint32_t>{8, 15, 22, 23, 16, 15, 8, 9, 10, 17, 18, 11, 10, 9}));
  EXPECT_EQ(Contour(s.OuterContourVertices, s.OuterContourStart, 0), trace_reference::Frame(w, h, true));
  EXPECT_EQ(Contour(s.OuterContourVertices, s.OuterContourStart, 1), (std::vector<std::uint32_t>{10, 11, 18, 17}));
  EXPECT_EQ(Contour(s.OuterContourVertices, s.OuterContourStart, 2), (std::vector<std::uint32_t>{15, 16, 23, 22}));
  EXPECT_EQ(Contour(s.BoundaryPixels, s.BoundaryPixelStart, 0),
            (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 11, 17, 23, 22, 21, 20, 19, 18, 12, 6}));
  EXPECT_EQ(Contour(s.BoundaryPixels, s.BoundaryPixelStart, 1), std::vector<std::uint32_t>{9});
  EXPECT_EQ(Contour(s.BoundaryPixels, s.BoundaryPixelStart, 2), std::vector<std::uint32_t>{13});
  std::vector<std::uint32_t> labels(w * h, 0);
  labels[9] = 1, labels[13] = 2;
  EXPECT_EQ(s.LabelMap, labels);
  EXPECT_EQ(s.SegmentArea, (std::vector<std::uint32_t>{22, 1, 1}));
  EXPECT_EQ(s.SegmentPixelStart, (std::vector<std::uint32_t>{0, 22, 23, 24}));
  EXPECT_EQ(s.SegmentPixels, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20,
                                                         21, 22, 23, 9, 13}));
  EXPECT_EQ(s.ParentSegment, (std::vector<std::uint32_t>{w * h, 0, 0}));
  EXPECT_EQ(s.ChildCount, (std::vector<std::uint32_t>{2, 0, 0}));
  EXPECT_EQ(s.TouchesBorder, (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST_F(EdgeDif, PartitionIsTheComponentsOfUncrackedNeighbours) {
  struct Case { int Measure; std::uint32_t Planes; float Fraction; };
  const Case cases[] = {{DistanceRgb, 3, 0.5f}, {DistanceGray, 1, 0.4f}, {DistanceHueSat, 2, 0.6f}, {DistanceRgb, 3, 0.2f}};
  const std::uint32_t w = 37, h = 29;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(0, 1);
  Segmenter s;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "measure " << c.Measure << " at " << c.Fraction);
    AppSettings().DistanceMeasure = c.Measure;
    AppSettings().ThresholdFraction = c.Fraction;
    // All three planes are filled; the measure decides how many count.
    std::vector<std::vector<float>> planes(3, std::vector<float>(w * h));
    for (auto& plane : planes)
      for (float& v : plane) v = value(random);
    const auto distance = [&](std::uint32_t p, std::uint32_t q) {
      double sum = 0;
      for (std::uint32_t k = 0; k < c.Planes; ++k) sum += (double(planes[k][p]) - planes[k][q]) * (double(planes[k][p]) - planes[k][q]);
      return float(sum);
    };
    float lo = 1e8f, hi = 0;
    for (std::uint32_t p = 0; p < w * h; ++p) {
      if (p % w + 1 < w) lo = std::min(lo, distance(p, p + 1)), hi = std::max(hi, distance(p, p + 1));
      if (p / w + 1 < h) lo = std::min(lo, distance(p, p + w)), hi = std::max(hi, distance(p, p + w));
    }
    const float t = float(lo + (double(hi) - lo) * c.Fraction * c.Fraction);
    const auto cracked = [&](std::uint32_t p, std::uint32_t q) { return distance(p, q) > t; };
    const trace_reference::Partition expected =
        trace_reference::Components(w, h, [&](std::uint32_t p, std::uint32_t q) { return !cracked(p, q); });
    Segmenter fresh = PlaneImage(w, h, planes);
    s.Width = w, s.Height = h, s.PixelCount = w * h, s.Channel = fresh.Channel;
    TraceSegmentation(s, CurrentAnalysisOptions());
    MarkBorderSegments(s);
    EXPECT_GT(s.SegmentCount, 3u);
    trace_reference::ExpectTrace(s, expected, cracked, {false, false});
  }
}

}  // namespace
