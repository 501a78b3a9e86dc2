// The polygon rings of traced segments: hand-drawn pictures whose rings can be worked out,
// and random ones, all held to the same rules (simple rings of turning corners, one exterior
// of positive area, holes of negative area, the areas summing to the pixel count).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "codegen/segment_rings.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/hanging_loops.h"
#include "tests/image_kit.h"
#include "tests/ring_checks.h"

namespace {

std::vector<RingPoint> RingOf(const SegmentRings& rings, std::size_t k) {
  const std::span<const RingPoint> ring = rings.Ring(k);
  return {ring.begin(), ring.end()};
}

std::set<std::pair<std::int64_t, std::int64_t>> Corners(const std::vector<RingPoint>& ring) {
  std::set<std::pair<std::int64_t, std::int64_t>> corners;
  for (const RingPoint& p : ring) corners.insert({p.X, p.Y});
  return corners;
}

// Every segment's rings obey the rules; returns the ring counts, segment by segment.
std::vector<std::size_t> CheckEverySegment(const Segmenter& s) {
  const HoleContours holes = IndexHoleContours(s);
  SegmentRings rings;
  std::vector<std::size_t> counts;
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    SCOPED_TRACE(::testing::Message() << "segment " << seg);
    rings.Build(s, holes, seg);
    EXPECT_EQ(rings.ExteriorCount(), 1u);
    std::int64_t area = 0;
    for (std::size_t k = 0; k < rings.RingCount(); ++k) {
      const std::vector<RingPoint> ring = RingOf(rings, k);
      EXPECT_EQ(RingProblem(ring, s.Width, s.Height), "") << "ring " << k;
      const std::int64_t a = TwiceArea(ring);
      if (k == 0)
        EXPECT_GT(a, 0) << "the exterior";
      else
        EXPECT_LT(a, 0) << "hole ring " << k;
      area += a;
    }
    EXPECT_EQ(area, 2 * std::int64_t(s.SegmentPixelStart[seg + 1] - s.SegmentPixelStart[seg]));
    counts.push_back(rings.RingCount());
  }
  return counts;
}

TEST(SegmentRings, DrawnPicturesGiveOneExteriorAndTheirHoles) {
  // Rows from y = 0 (the bottom row); segments numbered by their first pixel.
  const struct {
    const char* Name;
    std::vector<std::string> Rows;
    std::vector<std::size_t> Rings;  // per segment
  } cases[] = {
      {"a ring round one pixel", {"aaa", "aba", "aaa"}, {2, 1}},
      {"two holes", {"aaaaa", "abaca", "aaaaa"}, {3, 1, 1}},
      // b at (1,1) is enclosed by a but meets the outside b at (2,0) across a's corner (2,1).
      {"a hole meeting the outside at a corner", {"aabb", "abab", "aaab"}, {2, 1, 1}},
      // The two b pixels meet at the corner (2,2) and are two segments, both holes of a.
      {"two hole pixels meeting at a corner", {"aaaa", "abaa", "aaba", "aaaa"}, {3, 1, 1}},
      {"a checkerboard", {"ab", "ba"}, {1, 1, 1, 1}},
      {"a bar", {"aaaaaaaaaaaa"}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Segmenter s = Analysed(c.Rows);
    EXPECT_EQ(CheckEverySegment(s), c.Rings);
  }
}

TEST(SegmentRings, RingsTouchingAtACornerShareOnlyThatCorner) {
  // Picture rows turned over: y counts down from the top, so vertex row r is y = 3 - r.
  const Segmenter hole = Analysed({"aabb", "abab", "aaab"});
  SegmentRings rings;
  rings.Build(hole, IndexHoleContours(hole), 0);
  ASSERT_EQ(rings.RingCount(), 2u);
  EXPECT_EQ(Corners(RingOf(rings, 1)), (std::set<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  std::vector<std::pair<std::int64_t, std::int64_t>> shared;
  const auto exterior = Corners(RingOf(rings, 0)), inner = Corners(RingOf(rings, 1));
  std::set_intersection(exterior.begin(), exterior.end(), inner.begin(), inner.end(), std::back_inserter(shared));
  EXPECT_EQ(shared, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 2}}));

  const Segmenter two = Analysed({"aaaa", "abaa", "aaba", "aaaa"});
  rings.Build(two, IndexHoleContours(two), 0);
  ASSERT_EQ(rings.RingCount(), 3u);
  EXPECT_EQ(Corners(RingOf(rings, 0)), (std::set<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  // Pixel (1,1) lies between y = 2 and 3, pixel (2,2) between y = 1 and 2.
  const std::set<std::set<std::pair<std::int64_t, std::int64_t>>> holes = {Corners(RingOf(rings, 1)), Corners(RingOf(rings, 2))};
  EXPECT_EQ(holes, (std::set<std::set<std::pair<std::int64_t, std::int64_t>>>{{{1, 2}, {2, 2}, {2, 3}, {1, 3}},
                                                                               {{2, 1}, {3, 1}, {3, 2}, {2, 2}}}));
}

// True when the contour passes some pixel corner twice.
bool MeetsItself(const ContourSpan& contour) {
  std::vector<std::uint32_t> v(contour.Vertices, contour.Vertices + contour.Count);
  std::sort(v.begin(), v.end());
  return std::adjacent_find(v.begin(), v.end()) != v.end();
}

// Random pictures are full of segments and holes that meet themselves at corners.
TEST(SegmentRings, RandomPicturesKeepTheRules) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Segmenter s = ClassImage(64, 48, RandomClasses(64 * 48, 2, seed));
    TraceSegmentation(s, CurrentAnalysisOptions());
    ASSERT_GT(s.SegmentCount, 200u);
    const std::vector<std::size_t> counts = CheckEverySegment(s);
    EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n > 1; }), 0) << "segments with holes";
    std::uint32_t meeting = 0;
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) meeting += MeetsItself(OuterContour(s, seg)) ? 1 : 0;
    EXPECT_GT(meeting, 10u) << "outer contours cut at a corner";
  }
}

// Edge Dif may leave a crack chain with the same segment on both sides: here the
// background's one hole contour runs up a chain to the loop round pixel (1,2) and back, then
// along another to the loop round (3,1) and back. The chains enclose nothing and go; the two
// loops are holes.
TEST(SegmentRings, ChainsWalkedBothWaysLeaveNoRing) {
  const std::uint32_t w = HangingLoopsWidth, h = HangingLoopsHeight;
  Segmenter s = TraceHangingLoops();
  ASSERT_EQ(s.InnerContourCount, 2u);
  ASSERT_EQ(s.InnerContourSegment, (std::vector<std::uint32_t>{w * h, 0}));
  EXPECT_EQ(CheckEverySegment(s), (std::vector<std::size_t>{3, 1, 1}));
  SegmentRings rings;
  rings.Build(s, IndexHoleContours(s), 0);
  // Pixel (1,2) lies between y = 1 and 2, pixel (3,1) between y = 2 and 3.
  EXPECT_EQ(Corners(RingOf(rings, 1)), (std::set<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  EXPECT_EQ(Corners(RingOf(rings, 2)), (std::set<std::pair<std::int64_t, std::int64_t>>{{3, 2}, {4, 2}, {4, 3}, {3, 3}}));
}

TEST(SegmentRings, HoleContoursAreListedBySegment) {
  const Segmenter s = Analysed({"aaaaa", "abaca", "aaaaa"});
  const HoleContours holes = IndexHoleContours(s);
  EXPECT_EQ(holes.Start, (std::vector<std::uint32_t>{0, 2, 2, 2}));
  EXPECT_EQ(holes.List, (std::vector<std::uint32_t>{1, 2}));
  Segmenter unresolved = s;
  unresolved.InnerContourSegment.clear();
  EXPECT_TRUE(IndexHoleContours(unresolved).Start.empty()) << "no owners, no rows";
}

}  // namespace
