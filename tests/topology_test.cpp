#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "model/settings.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "operations/session.h"

namespace {

using Row = std::vector<std::uint32_t>;

// Row seg of the neighbour table.
Row NeighbourRow(const Segmenter& s, std::uint32_t seg) {
  return {s.NeighbourList.begin() + s.NeighbourStart[seg], s.NeighbourList.begin() + s.NeighbourStart[seg + 1]};
}

// Expected relations of one segment after UpdateTopology; `Parent` -1 means none.
struct SegmentExpectation {
  Row Neighbours;
  int Parent;
  bool Border;
  float Holes, Depth;
};

struct TopologyCase {
  const char* Name;
  std::vector<std::string> Rows;
  std::vector<SegmentExpectation> Segments;
};

TEST(TopologyTest, NeighbourRowsParentsBorderHolesAndDepth) {
  const TopologyCase cases[] = {
      {"3x3 ring around a centre pixel",
       {"aaa", "aba", "aaa"},
       {{{1}, -1, true, 1, 0}, {{0}, 0, false, 0, 1}}},
      {"two segments side by side",
       {"aabb", "aabb"},
       {{{1}, -1, true, 0, 0}, {{0}, -1, true, 0, 0}}},
      {"a hole holding two segments that both reach its boundary",
       {"rrrr", "rABr", "rABr", "rrrr"},
       {{{1, 2}, -1, true, 2, 0}, {{0, 2}, 0, false, 0, 1}, {{0, 1}, 0, false, 0, 1}}},
      // Segments: 0 the ring O, 1 P, 2 R (first pixel (2,2)), 3 Q. P and Q surround R; R
      // never reaches the hole's boundary, so the tracing gives it no parent and Depth 0,
      // and only the propagation makes the ring its parent.
      {"P and Q reach the hole boundary and surround R",
       {"OOOOOO", "OPPPPO", "OPRQQO", "OPQQQO", "OOOOOO"},
       {{{1, 3}, -1, true, 2, 0},
        {{0, 2, 3}, 0, false, 0, 1},
        {{1, 3}, 0, false, 0, 0},
        {{0, 1, 2}, 0, false, 0, 1}}},
  };
  for (const TopologyCase& c : cases) {
    const Segmenter s = Analysed(c.Rows);
    ASSERT_EQ(s.SegmentCount, c.Segments.size()) << c.Name;
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
      const SegmentExpectation& e = c.Segments[seg];
      const std::uint32_t parent = e.Parent < 0 ? s.PixelCount : std::uint32_t(e.Parent);
      EXPECT_EQ(NeighbourRow(s, seg), e.Neighbours) << c.Name << ", segment " << seg;
      EXPECT_EQ(s.ParentSegment[seg], parent) << c.Name << ", segment " << seg;
      EXPECT_EQ(s.TouchesBorder[seg], e.Border ? 1 : 0) << c.Name << ", segment " << seg;
      EXPECT_EQ(s.Features[seg][FeatureHoles], e.Holes) << c.Name << ", segment " << seg;
      EXPECT_EQ(s.Features[seg][FeatureDepth], e.Depth) << c.Name << ", segment " << seg;
    }
  }
}

TEST(TopologyTest, BorderSegmentSkipsTheCrackBelowItsFirstPixel) {
  // S (segment 2) touches only the left border; its first pixel sits on N (segment 1) and
  // that crack is all they share. S's row lists N from N's contour, N's row lacks S.
  const Segmenter s = Analysed({"aaaaa", "Naaaa", "Saaaa", "aaaaa"});
  ASSERT_EQ(s.SegmentCount, 3u);
  EXPECT_EQ(NeighbourRow(s, 2), (Row{0, 1}));
  EXPECT_EQ(NeighbourRow(s, 1), (Row{0}));
  EXPECT_EQ(NeighbourRow(s, 0), (Row{1, 2}));
}

TEST(TopologyTest, PerimeterCountsTheOuterContourOnly) {
  struct PerimeterCase { const char* Name; std::vector<std::string> Rows; std::uint32_t Segment; float Perimeter; };
  const PerimeterCase cases[] = {
      {"single pixel", {"aaa", "aba", "aaa"}, 1, 4},
      {"3x2 block", {"....", ".###", ".###"}, 1, 10},
      {"ring with a hole", {"aaa", "aba", "aaa"}, 0, 12},
      {"whole image", {"aaaaa", "aaaaa"}, 0, 14},
  };
  for (const PerimeterCase& c : cases) {
    const Segmenter s = Analysed(c.Rows);
    EXPECT_EQ(s.Features[c.Segment][FeaturePerimeter], c.Perimeter) << c.Name;
  }
}

TEST(TopologyTest, NearestNeighbourIsTheFirstOfEqualDistances) {
  // Ring 0 and B (segment 2) share one colour, A (segment 1) differs from both by the same
  // amount: A's row [ring, B] ties and the ring, listed first as A's parent, wins.
  const auto colour = [](std::uint32_t x, std::uint32_t y) {
    const bool a = x == 1 && (y == 1 || y == 2);
    return a ? Bgr{50, 50, 50} : Bgr{100, 100, 100};
  };
  const Segmenter s = Analysed({"rrrr", "rABr", "rABr", "rrrr"}, colour);
  ASSERT_EQ(s.SegmentCount, 3u);
  ASSERT_EQ(NeighbourRow(s, 1), (Row{0, 2}));
  EXPECT_EQ(s.NeighbourDistance[s.NeighbourStart[1]], 7500);
  EXPECT_EQ(s.NeighbourDistance[s.NeighbourStart[1] + 1], 7500);
  EXPECT_EQ(s.NearestEntry[1], s.NeighbourStart[1]);
  EXPECT_EQ(s.NearestEntry[2], s.NeighbourStart[2]) << "B sees the ring at distance 0 first";
  EXPECT_EQ(s.NearestEntry[0], s.NeighbourStart[0] + 1) << "the ring's row [A, B]: B is nearer";
  std::vector<std::uint8_t> marks(s.NeighbourList.size(), 0);
  for (std::uint32_t seg = 0; seg < 3; ++seg) marks[s.NearestEntry[seg]] = 1;
  EXPECT_EQ(s.EntryMark, marks);
}

TEST(TopologyTest, TwoSegmentsKeepThePreviousNearestNeighbourFields) {
  Segmenter s = Drawn({"ab"});
  s.NearestEntry = {7, 7};
  s.EntryMark = {9};
  s.NeighbourDistance = {5};
  TraceSegmentation(s, CurrentAnalysisOptions());
  ComputeFeatures(s, CurrentAnalysisOptions());
  ComputeShapeFactors(s);
  UpdateTopology(s, AppSettings().DistanceMeasure);
  ASSERT_EQ(s.SegmentCount, 2u);
  EXPECT_EQ(NeighbourRow(s, 0), (Row{1}));
  EXPECT_EQ(s.NearestEntry, (Row{7, 7}));
  EXPECT_EQ(s.EntryMark, (std::vector<std::uint8_t>{9}));
  EXPECT_EQ(s.NeighbourDistance, (std::vector<float>{5}));
}

TEST(TopologyTest, ColourDistanceUnderEachMeasure) {
  // Mean colours (B, G, R) = (10, 20, 40) and (4, 8, 16): differences 6, 12, 24.
  const Segmenter s = Analysed({"ab"}, [](std::uint32_t x, std::uint32_t) { return x == 0 ? Bgr{10, 20, 40} : Bgr{4, 8, 16}; });
  ASSERT_EQ(s.SegmentCount, 2u);
  ASSERT_EQ(s.Features[1][FeatureRedMean], 16);
  const struct { int Measure; float Distance; } cases[] = {
      {DistanceRgb, 36 + 144 + 576},
      {DistanceGray, 14 * 14},
      {DistanceHueSat, 18 + 150},  // u = -6/sqrt2, v = 18/sqrt6 - 24 sqrt(2/3)
  };
  for (const auto& c : cases) {
    AppSettings().DistanceMeasure = c.Measure;
    EXPECT_NEAR(SegmentColourDistance(s, AppSettings().DistanceMeasure, 0, 1), c.Distance, 1e-3) << "measure " << c.Measure;
    EXPECT_EQ(SegmentColourDistance(s, AppSettings().DistanceMeasure, 0, 1), SegmentColourDistance(s, AppSettings().DistanceMeasure, 1, 0)) << "measure " << c.Measure;
  }
}

// A hand-made neighbour table: rows of (segment, mark) entries.
void SetTable(Segmenter& s, const std::vector<std::vector<std::pair<std::uint32_t, int>>>& rows) {
  s.SegmentCount = std::uint32_t(rows.size());
  s.PixelCount = 1000000;
  s.NeighbourStart.assign(1, 0);
  s.NeighbourList.clear();
  s.EntryMark.clear();
  for (const auto& row : rows) {
    for (const auto& [segment, mark] : row) {
      s.NeighbourList.push_back(segment);
      s.EntryMark.push_back(std::uint8_t(mark));
    }
    s.NeighbourStart.push_back(std::uint32_t(s.NeighbourList.size()));
  }
}

TEST(TopologyTest, LabelComponentsGroupsSegmentsJoinedByMarkedEntries) {
  struct LabelCase {
    const char* Name;
    std::vector<std::vector<std::pair<std::uint32_t, int>>> Rows;
    std::uint32_t Count;
    Row Expected;
  };
  const LabelCase cases[] = {
      {"nothing marked", {{{1, 0}}, {{0, 0}, {2, 0}}, {{1, 0}}}, 3, {0, 1, 2}},
      {"nearest 0->1, 1->0, 2->1", {{{1, 1}}, {{0, 1}, {2, 0}}, {{1, 1}}}, 3, {0, 0, 0}},
      // 0 chose 1 and 1 belongs with 2 and 3: all four are one group, whichever way the
      // marks point and in whatever order the rows are visited.
      {"nearest 0->1, 1->3, 2->3, 3->1",
       {{{1, 1}}, {{0, 0}, {3, 1}}, {{3, 1}}, {{1, 1}, {2, 0}}}, 4, {0, 0, 0, 0}},
      {"two pairs", {{{1, 1}}, {{0, 0}, {2, 0}}, {{1, 0}, {3, 1}}, {{2, 0}}}, 4, {0, 0, 1, 1}},
      {"a mark pointing back to a lower segment", {{}, {{2, 0}}, {{0, 1}, {1, 0}}}, 3, {0, 1, 0}},
      // The Grow trackbar labels the segments it saved; later rows are left alone.
      {"only the first two segments", {{{1, 1}}, {{2, 1}}, {{0, 1}}}, 2, {0, 0}},
  };
  for (const LabelCase& c : cases) {
    Segmenter s;
    SetTable(s, c.Rows);
    LabelComponents(s, c.Count);
    EXPECT_EQ(s.MergeMap, c.Expected) << c.Name;
  }
}

// The rows as the crack rule states them, every segment's contour walked with its coordinates
// and each far pixel checked against the frame: the parent first, then every other segment
// beyond a crack of the outer contour, ascending, each once; a border segment leaves out the
// crack below its first pixel.
std::vector<Row> PlainNeighbourRows(const Segmenter& s) {
  std::vector<Row> rows(s.SegmentCount);
  const std::int64_t w = s.Width, h = s.Height, columns = w + 1;
  for (std::uint32_t j = 0; j < s.SegmentCount; ++j) {
    const std::uint32_t begin = s.OuterContourStart[j], end = s.OuterContourStart[j + 1];
    const bool border = s.TouchesBorder[j] != 0;
    std::vector<std::uint32_t> beyond;
    for (std::uint32_t i = begin; i < end; ++i) {
      // The step from vertex i + 1 (the first after the last) back to vertex i.
      if (border && i == begin) continue;
      const std::int64_t from = s.OuterContourVertices[i + 1 < end ? i + 1 : begin], to = s.OuterContourVertices[i];
      const std::int64_t x = to % columns, y = to / columns, dx = x - from % columns, dy = y - from / columns;
      const std::int64_t px = x - (dx + dy == 1), py = y - (dy - dx == 1);
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const std::uint32_t k = s.LabelMap[std::size_t(px + w * py)];
      if (k != j && k < s.SegmentCount) beyond.push_back(k);
    }
    std::sort(beyond.begin(), beyond.end());
    beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
    for (const std::uint32_t k : beyond) rows[k].push_back(j);
  }
  for (std::uint32_t j = 0; j < s.SegmentCount; ++j)
    if (s.ParentSegment[j] < s.SegmentCount) rows[j].insert(rows[j].begin(), s.ParentSegment[j]);
  return rows;
}

// Both builders: the one walk with its lists of entries, and the two walks without them (a
// segment with more than a few hundred neighbours folds its list of them as it goes).
TEST(TopologyTest, NeighbourTableEqualsThePlainWalkOfEveryContour) {
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 1, 2}, {1, 23, 2}, {19, 1, 3}, {2, 2, 2}, {17, 13, 2}, {40, 31, 3}, {64, 48, 2}, {101, 37, 5}};
  std::vector<Segmenter> traced;
  unsigned seed = 31;
  for (const auto& m : maps) traced.push_back(ClassImage(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++)));
  // A line between two rows of single pixels: 1200 neighbours along its contour.
  std::string above, below;
  for (int x = 0; x < 600; ++x) above += "bc"[x % 2], below += "cb"[x % 2];
  traced.push_back(Drawn({above, std::string(600, 'a'), below}));
  for (Segmenter& s : traced) {
    TraceSegmentation(s, CurrentAnalysisOptions());
    MarkBorderSegments(s);
  }
  const struct {
    const char* Name;
    void (*Build)(Segmenter&);
  } builders[] = {{"one walk", BuildNeighbourTable},
                  {"two walks", [](Segmenter& s) { BuildNeighbourTableInTwoWalks(s); }},
                  {"two walks on three threads", [](Segmenter& s) { BuildNeighbourTableInTwoWalks(s, 3); }}};
  for (const auto& [name, build] : builders)
    for (Segmenter s : traced) {
      const std::string what = std::string(name) + ", " + std::to_string(s.Width) + "x" + std::to_string(s.Height);
      build(s);
      const std::vector<Row> plain = PlainNeighbourRows(s);
      ASSERT_EQ(s.NeighbourStart.size(), std::size_t{s.SegmentCount} + 1) << what;
      for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg)
        ASSERT_EQ(NeighbourRow(s, seg), plain[seg]) << what << " segment " << seg;
    }
}

TEST(TopologyTest, LongChainsNeedNoDeepRecursion) {
  // A million segments in a chain: each row lists its predecessor and successor. Only
  // segment 1 has a parent (0); propagation must reach the far end, and marks along the
  // whole chain make one group.
  const std::uint32_t count = 1000000;
  Segmenter s;
  s.SegmentCount = count;
  s.PixelCount = 4 * count;
  s.NeighbourStart.assign(1, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) s.NeighbourList.push_back(i - 1);
    if (i + 1 < count) s.NeighbourList.push_back(i + 1);
    s.NeighbourStart.push_back(std::uint32_t(s.NeighbourList.size()));
  }
  s.ParentSegment.assign(count, s.PixelCount);
  s.ParentSegment[1] = 0;
  PropagateParents(s);
  EXPECT_EQ(s.ParentSegment[0], s.PixelCount) << "the parent itself stays a top-level segment";
  EXPECT_EQ(s.ParentSegment[count - 1], 0u);
  EXPECT_EQ(std::count(s.ParentSegment.begin() + 1, s.ParentSegment.end(), 0u), count - 1);

  s.EntryMark.assign(s.NeighbourList.size(), 0);
  for (std::uint32_t i = 0; i + 1 < count; ++i) s.EntryMark[s.NeighbourStart[i + 1] - 1] = 1;  // i -> i+1
  LabelComponents(s, count);
  EXPECT_EQ(std::count(s.MergeMap.begin(), s.MergeMap.end(), 0u), count);
}

}  // namespace
