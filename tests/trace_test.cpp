// Crack tracing on hand-made class maps whose contours can be worked out on paper.
// Vertex (x, y) has index x + (Width+1)*y; rows are listed from row 0.
#include <algorithm>
#include <gtest/gtest.h>

#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "segment/trace_tables.h"
#include "tests/image_kit.h"
#include "tests/trace_reference.h"

namespace {

using trace_reference::Contour;
using trace_reference::Frame;

// These three helpers copy entries start[k] up to start[k + 1] of a flat list, so k must be below
// the number of groups; the start list has one entry more than there are groups.
std::vector<std::uint32_t> Outer(const Segmenter& s, std::uint32_t k) { return Contour(s.OuterContourVertices, s.OuterContourStart, k); }
std::vector<std::uint32_t> Inner(const Segmenter& s, std::uint32_t k) { return Contour(s.InnerContourVertices, s.InnerContourStart, k); }
std::vector<std::uint32_t> Boundary(const Segmenter& s, std::uint32_t k) { return Contour(s.BoundaryPixels, s.BoundaryPixelStart, k); }

// Directions are single bits: 1 is x+1, 2 is y+1, 4 is x-1 and 8 is y-1. With row 0 at the top and
// the segment on the right-hand side, the walk must try the turn towards the segment first and
// going back last. Arriving by 1, that order is 2, 1, 8, 4.
TEST(TraceTables, TurnOrderTriesQuarterTurnStraightOtherTurnBack) {
  struct Row { unsigned Arrival; unsigned Tried[4]; };
  const Row rows[] = {{1, {2, 1, 8, 4}}, {2, {4, 2, 1, 8}}, {4, {8, 4, 2, 1}}, {8, {1, 8, 4, 2}}};
  for (const Row& row : rows)
    for (unsigned m = 0; m < 16; ++m) {
      // An empty mask falls back to the last choice, the way back. For arrival 1, mask 12 holds 8
      // and 4, so 2 and 1 are skipped and 8 is expected; mask 0 gives 4.
      unsigned expected = row.Tried[3];
      for (unsigned d : row.Tried)
        if (m & d) { expected = d; break; }
      // TurnOrderRow turns the arrival bit into the offset of a row of 16 entries, which the mask
      // of available directions then indexes.
      EXPECT_EQ(TurnOrder[TurnOrderRow[row.Arrival] + m], expected) << "arrival " << row.Arrival << " mask " << m;
    }
  for (unsigned d : {1u, 2u, 4u, 8u}) {
    EXPECT_EQ(OppositeDirection[OppositeDirection[d]], d);
    // Opposites lie two bits apart, so 1 pairs with 4 and 2 with 8.
    EXPECT_EQ(OppositeDirection[d], d < 4 ? d * 4 : d / 4);
  }
  // Spot checks on four masks; 11 is 8 + 2 + 1, hence three bits.
  EXPECT_EQ(BitCount[0], 0);
  EXPECT_EQ(BitCount[3], 2);
  EXPECT_EQ(BitCount[11], 3);
  EXPECT_EQ(BitCount[15], 4);
}

TEST(Trace, UniformImageIsOneSegmentInsideTheFrame) {
  struct Size { std::uint32_t W, H; };
  Segmenter s;
  for (const Size size : {Size{1, 1}, Size{4, 3}, Size{1, 5}, Size{6, 1}, Size{7, 7}}) {
    SCOPED_TRACE(::testing::Message() << size.W << "x" << size.H);
    s = ClassImage(size.W, size.H, std::vector<std::uint32_t>(size.W * size.H, 7));
    TraceSegmentation(s, CurrentAnalysisOptions());
    ASSERT_EQ(s.SegmentCount, 1u);
    EXPECT_EQ(Outer(s, 0), Frame(size.W, size.H, true)) << "the frame from (0,0) going x+1";
    // The first vertex is not repeated at the end, so the vertex count equals the number of unit
    // steps: 14 for 4x3.
    EXPECT_EQ(Outer(s, 0).size(), 2 * (size.W + size.H));
    ASSERT_EQ(s.InnerContourCount, 1u);
    EXPECT_EQ(Inner(s, 0), Frame(size.W, size.H, false));
    // PixelCount stands for "no parent". No segment index can equal it, because there are at most
    // PixelCount segments, numbered from 0.
    EXPECT_EQ(s.ParentSegment, std::vector<std::uint32_t>{s.PixelCount});
    EXPECT_EQ(s.ChildCount, std::vector<std::uint32_t>{0});
    EXPECT_EQ(s.SegmentArea, std::vector<std::uint32_t>{s.PixelCount});
    EXPECT_EQ(s.LabelMap, std::vector<std::uint32_t>(s.PixelCount, 0));
    EXPECT_TRUE(s.CrackGrid.empty()) << "the grid exists only while tracing";
    // Each of the four corner pixels lies on two consecutive steps and is listed once, so 4x3
    // gives 14 - 4 = 10. An image one pixel wide or high is left out because its walk passes the
    // same pixels on both sides.
    if (size.W > 1 && size.H > 1) {
      EXPECT_EQ(Boundary(s, 0).size(), 2 * (size.W + size.H) - 4) << "the pixels along the frame";
    }
  }
}

TEST(Trace, BoundaryOfAStripWalksItsPixelsThereAndBack) {
  // Only consecutive repeats are dropped; the list starts with the closing step's pixel.
  Segmenter s = ClassImage(3, 1, {0, 0, 0});
  TraceSegmentation(s, CurrentAnalysisOptions());
  // The steps have pixels 0, 1, 2, 2, 2, 1, 0, 0 on their inner side. Putting the closing 0 first
  // and dropping consecutive repeats leaves 0, 1, 2, 1, 0.
  EXPECT_EQ(Boundary(s, 0), (std::vector<std::uint32_t>{0, 1, 2, 1, 0}));
  s = ClassImage(1, 3, {0, 0, 0});
  TraceSegmentation(s, CurrentAnalysisOptions());
  // Here the steps give 0, 0, 1, 2, 2, 2, 1, 0. The closing 0 moves to the front and merges with
  // the two after it, so the list ends in 1 rather than in a second 0.
  EXPECT_EQ(Boundary(s, 0), (std::vector<std::uint32_t>{0, 1, 2, 1}));
}

TEST(Trace, OnePixelImage) {
  Segmenter s = ClassImage(1, 1, {0});
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 1u);
  // (0,0), (1,0), (1,1), (0,1)
  EXPECT_EQ(Outer(s, 0), (std::vector<std::uint32_t>{0, 1, 3, 2}));
  // Inner contour 0 is the image frame, walked from the same corner in the opposite sense to the
  // outer contour.
  EXPECT_EQ(Inner(s, 0), (std::vector<std::uint32_t>{0, 2, 3, 1}));
  EXPECT_EQ(Boundary(s, 0), std::vector<std::uint32_t>{0});
  EXPECT_EQ(s.SegmentPixels, std::vector<std::uint32_t>{0});
  EXPECT_EQ(s.SegmentPixelStart, (std::vector<std::uint32_t>{0, 1}));
  MarkBorderSegments(s);
  EXPECT_EQ(s.TouchesBorder, std::vector<std::uint8_t>{1});
}

TEST(Trace, RingAroundOnePixelHasAHoleStartingAtItsCorner) {
  Segmenter s = ClassImage(3, 3, ClassesFromRows({"aaa", "aba", "aaa"}));
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 2u);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
  ASSERT_EQ(s.InnerContourCount, 2u);
  // The hole: (1,1) up to (1,2), along to (2,2), down to (2,1); a = 4.
  EXPECT_EQ(Inner(s, 1), (std::vector<std::uint32_t>{5, 9, 10, 6}));
  // The centre's own outline from the same corner, clockwise: (1,1), (2,1), (2,2), (1,2).
  EXPECT_EQ(Outer(s, 1), (std::vector<std::uint32_t>{5, 6, 10, 9}));
  EXPECT_EQ(Outer(s, 0), Frame(3, 3, true));
  // The 9 is PixelCount, meaning the ring has no parent; the centre's parent is segment 0.
  EXPECT_EQ(s.ParentSegment, (std::vector<std::uint32_t>{9, 0}));
  EXPECT_EQ(s.ChildCount, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(s.SegmentArea, (std::vector<std::uint32_t>{8, 1}));
  // Boundary pixels come from the outer contour alone, so the walk along the hole adds nothing to
  // the ring's list.
  EXPECT_EQ(Boundary(s, 0), (std::vector<std::uint32_t>{0, 1, 2, 5, 8, 7, 6, 3}));
  EXPECT_EQ(Boundary(s, 1), std::vector<std::uint32_t>{4});
  // Pixels are grouped by segment and ascend within each group, so the ring's eight come first and
  // pixel 4 last; the starts 0, 8, 9 delimit the two groups.
  EXPECT_EQ(s.SegmentPixels, (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 6, 7, 8, 4}));
  EXPECT_EQ(s.SegmentPixelStart, (std::vector<std::uint32_t>{0, 8, 9}));
}

TEST(Trace, CheckerboardPixelsTouchingAtCornersAreSeparate) {
  Segmenter s = ClassImage(2, 2, ClassesFromRows({"ab", "ba"}));
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 4u);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(s.InnerContourCount, 1u);
  // Vertex (1, 1) with rows of three vertices. All four cracks meet here, and the turn order keeps
  // the outlines apart: pixel 0's walk arrives by 2 and takes 4 first, where going straight on
  // would put pixel 2 on its inner side.
  const std::uint32_t centre = 1 + 3 * 1;
  for (std::uint32_t k = 0; k < 4; ++k) {
    const std::vector<std::uint32_t> contour = Outer(s, k);
    EXPECT_EQ(contour.size(), 4u) << "segment " << k;
    EXPECT_EQ(std::count(contour.begin(), contour.end(), centre), 1) << "segment " << k;
    EXPECT_EQ(s.ParentSegment[k], 4u);
  }
  // Pixel (1,0)'s outline starts at its own corner (1,0) and goes x+1 first.
  EXPECT_EQ(Outer(s, 1), (std::vector<std::uint32_t>{1, 2, 5, 4}));
}

// Each case names the segment (by one of its pixels) whose parent is asked for.
struct ParentCase {
  const char* Name;
  std::vector<std::string> Rows;
  // Must equal the length of every string in Rows; the height is taken from the number of strings.
  std::uint32_t Width;
  std::vector<std::uint32_t> Parents;  // by segment, 99 = none
};

// In the last case four single pixels touch only at corners or sides, yet they fill one hole, so
// each has the surrounding segment as its parent.
TEST(Trace, ParentsAreTheSegmentWhoseHoleBoundaryIsTouched) {
  const ParentCase cases[] = {
      {"touching the border, else surrounded", {"aaaa", "bbaa", "aaaa"}, 4, {99, 99}},
      {"nested rings", {"aaaaaaa", "abbbbba", "abaaaba", "abacaba", "abaaaba", "abbbbba", "aaaaaaa"}, 7, {99, 0, 1, 2}},
      {"two islands in one hole", {"aaaaa", "abcba", "aaaaa"}, 5, {99, 0, 0, 0}},
      {"island touching a hole's diagonal neighbour", {"aaaaa", "abcaa", "acbaa", "aaaaa"}, 5, {99, 0, 0, 0, 0}},
  };
  for (const ParentCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::uint32_t height = std::uint32_t(c.Rows.size());
    Segmenter s = ClassImage(c.Width, height, ClassesFromRows(c.Rows));
    TraceSegmentation(s, CurrentAnalysisOptions());
    std::vector<std::uint32_t> expected = c.Parents;
    // The marker 99 becomes this image's PixelCount, 12 for the 4x3 case. It cannot clash with a
    // real parent because these maps have far fewer segments.
    for (auto& p : expected) p = p == 99 ? s.PixelCount : p;
    EXPECT_EQ(s.ParentSegment, expected);
    // TouchesBorder is filled by this call, not by the trace, so it must come before the loop. A
    // segment at the image edge cannot lie in a hole, hence no parent.
    MarkBorderSegments(s);
    for (std::uint32_t k = 0; k < s.SegmentCount; ++k)
      if (s.TouchesBorder[k]) {
        EXPECT_EQ(s.ParentSegment[k], s.PixelCount) << "border segment " << k;
      }
  }
}

TEST(Trace, RingOfTwoSegmentsEnclosesNoOne) {
  // The centre 'd' sits inside a ring made of 'b' (top) and 'c' (sides and bottom): neither
  // encloses it alone, so it has no parent; 'b' and 'c' lie in no hole either.
  Segmenter s = ClassImage(5, 5, ClassesFromRows({"aaaaa", "abbba", "acdca", "accca", "aaaaa"}));
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 4u);
  // Looking the labels up by pixel, column + 5 * row, keeps the checks independent of the order in
  // which segments are numbered.
  const std::uint32_t d = s.LabelMap[2 + 5 * 2], b = s.LabelMap[1 + 5 * 1], c = s.LabelMap[1 + 5 * 2];
  EXPECT_EQ(s.ParentSegment[d], s.PixelCount);
  EXPECT_EQ(s.ParentSegment[b], 0u);
  EXPECT_EQ(s.ParentSegment[c], 0u);
  EXPECT_EQ(s.ChildCount[0], 2u);
}

// With no pixels even the frame contour is absent, so inner contour 0 may be read only when the
// image is not empty. The pixel starts still hold their single closing 0.
TEST(Trace, EmptyImageHasNoSegments) {
  Segmenter s = ClassImage(0, 0, {});
  TraceSegmentation(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.SegmentCount, 0u);
  EXPECT_EQ(s.InnerContourCount, 0u);
  EXPECT_EQ(s.SegmentPixelStart, std::vector<std::uint32_t>{0});
  MarkBorderSegments(s);
  EXPECT_TRUE(s.TouchesBorder.empty());
}

}  // namespace
