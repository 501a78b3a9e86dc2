#include <gtest/gtest.h>

#include "codegen/polygon_reduction.h"
#include "tests/code_fixture.h"

namespace {

struct ReductionCase {
  const char* Name;
  std::uint32_t X0, Y0, W, H;  // the block
  std::uint32_t Passes;
  std::vector<std::uint32_t> Expected;  // m, then the kept contour positions
};

// Corners of a w x h block sit at contour positions 0, w, w+h, 2w+h.
TEST(ReducePolygon, BlocksKeepTheirFourCornersAndLoseThemAllInOnePass) {
  const ReductionCase cases[] = {
      {"pixel, 0 passes", 2, 1, 1, 1, 0, {5, 0, 1, 2, 3}},
      {"3x1 bar, 0 passes", 0, 0, 3, 1, 0, {5, 0, 3, 4, 7}},
      {"4x3 rectangle, 0 passes", 1, 1, 4, 3, 0, {5, 0, 4, 7, 11}},
      // Four corners of equal weight: each is no sharper than its neighbours, so all go.
      {"pixel, 1 pass", 2, 1, 1, 1, 1, {1}},
      {"3x1 bar, 1 pass", 0, 0, 3, 1, 1, {1}},
      {"4x3 rectangle, 1 pass", 1, 1, 4, 3, 1, {1}},
  };
  for (const ReductionCase& c : cases) {
    CodeFixture fx(6, 5);
    fx.AddBlock(0, 4, 1, 1);  // another segment first, so the block's list does not start at 0
    const std::uint32_t seg = fx.AddBlock(c.X0, c.Y0, c.W, c.H);
    EXPECT_EQ(ReducePolygon(fx.Seg(), seg, c.Passes), c.Expected) << c.Name;
  }
}

// The L of three pixels (0,0), (1,0), (0,1): six corners with weights 4, 2, 1, 1, 1, 2 (from
// the corner at the origin on); one pass keeps the three sharpest, the triangle (0,0), (2,0),
// (0,2), and a triangle is never thinned further although its weights are all equal.
TEST(ReducePolygon, ThinningKeepsTheSharpestCornersAndStopsAtThreeVertices) {
  CodeFixture fx(2, 2);
  const std::uint32_t seg = fx.AddSegment({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}});
  EXPECT_EQ(ReducePolygon(fx.Seg(), seg, 0), (std::vector<std::uint32_t>{7, 0, 2, 3, 4, 5, 6}));
  for (std::uint32_t passes : {1u, 2u, 15u})
    EXPECT_EQ(ReducePolygon(fx.Seg(), seg, passes), (std::vector<std::uint32_t>{4, 0, 2, 6})) << passes << " passes";
}

TEST(ReducePolygon, ASegmentWithoutContourGivesAnEmptyList) {
  CodeFixture fx(3, 3);
  fx.AddBlock(0, 0, 1, 1);
  fx.Seg().OuterContourStart.push_back(fx.Seg().OuterContourStart.back());  // segment 1: no vertices
  EXPECT_EQ(ReducePolygon(fx.Seg(), 1, 0), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ReducePolygon(fx.Seg(), 7, 3), (std::vector<std::uint32_t>{1})) << "a segment number past the table";
}

// Invariant on a long zig-zag: every pass keeps a subsequence of the previous one, in contour
// order, and never grows the list.
TEST(ReducePolygon, EachPassKeepsASubsequenceOfThePrevious) {
  CodeFixture fx(40, 10);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> zigzag;
  for (std::uint32_t x = 0; x <= 36; x += 2) zigzag.push_back({x, (x / 2) % 3});
  for (std::uint32_t x = 36; x > 0; x -= 3) zigzag.push_back({x, 8 - (x % 4)});
  const std::uint32_t seg = fx.AddSegment(zigzag);
  const std::vector<std::uint32_t> corners = ReducePolygon(fx.Seg(), seg, 0);
  std::vector<std::uint32_t> previous = corners;
  for (std::uint32_t passes = 1; passes <= 15; ++passes) {
    const std::vector<std::uint32_t> V = ReducePolygon(fx.Seg(), seg, passes);
    ASSERT_EQ(V[0], V.size());
    EXPECT_LE(V.size(), previous.size());
    if (previous.size() > 4) {
      std::size_t j = 1;
      for (std::size_t k = 1; k < V.size(); ++k) {
        while (j < previous.size() && previous[j] != V[k]) ++j;
        EXPECT_LT(j, previous.size()) << "position " << V[k] << " appeared from nowhere after pass " << passes;
      }
    } else {
      EXPECT_EQ(V, previous) << "three vertices or fewer are left alone";
    }
    previous = V;
  }
  EXPECT_LT(previous.size(), corners.size()) << "the passes thinned nothing";
}

}  // namespace
