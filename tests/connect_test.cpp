// Connect's six modes and the merge of a stroke on small drawn segmentations.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "analysis/connect.h"
#include "analysis/features.h"
#include "analysis/topology.h"
#include "document/current_document.h"
#include "model/settings.h"
#include "operations/connect_commands.h"
#include "operations/mouse_modes.h"
#include "tests/connect_fixture.h"

namespace {

using Areas = std::vector<std::uint32_t>;

// The segment a segment chose as its nearest neighbour.
std::uint32_t Nearest(const Segmenter& s, std::uint32_t segment) { return s.NeighbourList[s.NearestEntry[segment]]; }

// One drawing, the grey of each of its letters, the mode to run and the pixel counts expected
// afterwards. After must be in ascending order, because it is compared with SortedAreas; the
// numbering of the joined segments is thereby left open.
struct ConnectCase {
  const char* Name;
  std::vector<std::string> Rows;
  std::map<char, int> Grey;
  ConnectModeKind Mode;
  std::vector<std::uint32_t> NearestBefore;  // checked when given, to show the fixture
  Areas After;
};

TEST(ConnectTest, EachModeJoinsWhatItsRuleNames) {
  // With greys 0, 10 and 30, b is 10 away from a and 20 away from c, so a and b choose each other
  // and c chooses b. Full follows c's choice too and leaves 12 pixels in one segment; OnlyPairs
  // joins the mutual pair to 8 pixels and leaves c with 4.
  const std::vector<std::string> strip = {"aabbcc", "aabbcc"};
  const std::map<char, int> stripGrey = {{'a', 0}, {'b', 10}, {'c', 30}};
  // In the Same Parent case all four inner segments have r as parent, yet A+B and C+D end as two
  // segments of 4 pixels: a common parent is not enough, the segments must also touch. The
  // two-segment case shows that Full joins nothing when there are just two segments.
  const ConnectCase cases[] = {
      {"Full, nearest 0->1, 1->0, 2->1", strip, stripGrey, ConnectModeKind::Full, {1, 0, 1}, {12}},
      {"Only Pairs, 0 and 1 mutual, 2->1", strip, stripGrey, ConnectModeKind::OnlyPairs, {1, 0, 1}, {4, 8}},
      // 0 chose 1, which chose 3, which chose 1; 2 chose 3. Every segment is joined to the
      // neighbour it chose, so the chain ends as one segment.
      {"Full, nearest 0->1, 1->3, 2->3, 3->1", {"0011", "2233"}, {{'0', 0}, {'1', 50}, {'2', 100}, {'3', 60}},
       ConnectModeKind::Full, {1, 3, 3, 1}, {8}},
      {"Full with two segments", {"aabb", "aabb"}, {{'a', 0}, {'b', 10}}, ConnectModeKind::Full, {}, {4, 4}},
      {"Holes to Parent, a ring around a ring around a centre",
       {"aaaaa", "abbba", "abcba", "abbba", "aaaaa"}, {{'a', 0}, {'b', 100}, {'c', 200}}, ConnectModeKind::HolesToParent,
       {}, {25}},
      {"Same Parent, two holes each filled by two segments",
       {"rrrrrrr", "rABrCDr", "rABrCDr", "rrrrrrr"}, {{'r', 0}, {'A', 40}, {'B', 80}, {'C', 120}, {'D', 160}},
       ConnectModeKind::SameParent, {}, {4, 4, 20}},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The lambda below takes its own copy of the map, so the colour function depends on no outside
    // object. Its at() throws for a letter without a grey, where operator[] would not even compile
    // on the const map.
    const std::map<char, int> grey = c.Grey;
    PaintedImage image(c.Rows, GreyByClass(c.Rows, [grey](char k) { return grey.at(k); }));
    Segmenter& s = image.S;
    // An empty NearestBefore makes no pass through this loop, so those cases skip the check. A
    // mismatch here means the drawing does not set up the choices the case is about, and ends the
    // test before Connect runs.
    for (std::uint32_t i = 0; i < c.NearestBefore.size(); ++i) ASSERT_EQ(Nearest(s, i), c.NearestBefore[i]) << "segment " << i;
    Connect(s, c.Mode);
    EXPECT_EQ(SortedAreas(s), c.After);
    EXPECT_EQ(s.Features.size(), s.SegmentCount) << "the analysis ran again";
  }
}

TEST(ConnectTest, PartlyJoinsAtADistanceOfExactly100AndNotAt100Point01) {
  // A | B | C, ten columns each; C is far from both. B's red mean is 100, or 100.01 when one
  // of its hundred pixels has red 101.
  std::vector<std::string> rows(10, std::string(10, 'A') + std::string(10, 'B') + std::string(10, 'C'));
  for (const bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "100.01" : "100");
    // B's mean with the odd pixel is (99 * 100 + 101) / 100 = 100.01. A is black, so this is also
    // the distance between A and B. C differs from B by 255 in green and is still further from A,
    // so it stays apart in both passes.
    PaintedImage image(rows, [apart](std::uint32_t x, std::uint32_t y) {
      if (x < 10) return Bgr{0, 0, 0};
      if (x < 20) return Bgr{0, 0, std::uint8_t(apart && x == 15 && y == 5 ? 101 : 100)};
      return Bgr{0, 255, 100};
    });
    // Three segments even with the odd pixel, since the classes come from the letters and not from
    // the colours.
    ASSERT_EQ(image.S.SegmentCount, 3u);
    Connect(image.S, ConnectModeKind::Partly);
    EXPECT_EQ(SortedAreas(image.S), apart ? Areas({100, 100, 100}) : Areas({100, 200}));
  }
}

TEST(ConnectTest, SelectedJoinsTheSelectedSegmentsThatTouch) {
  // The areas are 6, 4 and 8. Selecting a and c leaves b between them, so nothing is joined;
  // selecting a and b gives 6 + 4 = 10.
  const std::vector<std::string> rows = {"aaabbcccc", "aaabbcccc"};
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Selected;
    Areas After;
  } cases[] = {
      {"two selected segments that do not touch stay apart", {1, 0, 1}, {4, 6, 8}},
      {"two selected touching segments become one", {1, 1, 0}, {8, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PaintedImage image(rows, GreyByClass(rows, [](char k) { return (k - 'a') * 40; }));
    // The flags are indexed by segment number, so they are written after the constructor's
    // analysis has numbered the segments.
    image.S.Selected = c.Selected;
    Connect(image.S, ConnectModeKind::Selected);
    EXPECT_EQ(SortedAreas(image.S), c.After);
  }
}

TEST(ConnectTest, NearestModesJoinNothingWhenAResegmentationLeftTwoSegmentsAndOldMarks) {
  const std::vector<std::string> three = {"aabbcc", "aabbcc"};
  for (const ConnectModeKind mode : {ConnectModeKind::Full, ConnectModeKind::Partly, ConnectModeKind::OnlyPairs}) {
    SCOPED_TRACE(int(mode));
    PaintedImage image(three, GreyByClass(three, [](char k) { return k == 'a' ? 0 : k == 'b' ? 10 : 30; }));
    // Redraw changes the classes and keeps the pixels, so the second segment now covers the greys
    // 10 and 30.
    image.Redraw({"aabbbb", "aabbbb"});
    Segmenter& s = image.S;
    ASSERT_EQ(s.SegmentCount, 2u);
    // If a mode followed these leftover entries and joined the two segments, the areas would be
    // {12} instead of {4, 8}.
    ASSERT_EQ(s.NearestEntry.size(), 3u) << "the marks and nearest entries of three segments are still there";
    Connect(s, mode);
    EXPECT_EQ(SortedAreas(s), Areas({4, 8}));
  }
}

TEST(ConnectTest, ASegmentWithAnEmptyNeighbourRowHasNoNearestEntryAndChoosesNothing) {
  // Rows: 0 -> [2], 1 -> [0], 2 -> [] (a hand-made table).
  const struct {
    ConnectModeKind Mode;
    bool AllJoined;
  } cases[] = {{ConnectModeKind::Full, true}, {ConnectModeKind::OnlyPairs, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    // No picture gives these rows (neighbours see each other, and in a picture of several
    // segments every one has a neighbour), so they are written over the traced strip.
    Segmenter s = Traced({"abc"});
    s.Features.assign(3, SegmentFeatures{});
    // Blue means of 0, 10 and 20 are the sole difference between the three feature sets.
    for (std::uint32_t i = 0; i < 3; ++i) s.Features[i][FeatureBlueMean] = float(10 * i);
    // Row i runs from NeighbourStart[i] up to, not including, NeighbourStart[i + 1], so three
    // segments need four starts. The equal last two starts, 2 and 2, make row 2 empty.
    s.NeighbourStart = {0, 1, 2, 2};
    s.NeighbourList = {2, 0};
    JoinSegments(s, c.Mode, DistanceRgb);
    // Segment 2 must get the marker and not an index: its row has no entry, and reading
    // NeighbourList through a made-up one would follow another segment's row or run past the end.
    EXPECT_EQ(s.NearestEntry[2], NoNearestEntry);
    // 0 chose 2 and 1 chose 0; neither choice is mutual.
    const bool allJoined = s.LabelMap[0] == s.LabelMap[1] && s.LabelMap[1] == s.LabelMap[2];
    // All three pairs are compared because inequality does not carry over: labels 5, 6, 5 pass the
    // first two tests although the outer pixels are joined.
    const bool allApart = s.LabelMap[0] != s.LabelMap[1] && s.LabelMap[1] != s.LabelMap[2] && s.LabelMap[0] != s.LabelMap[2];
    EXPECT_TRUE(c.AllJoined ? allJoined : allApart);
  }
}

TEST(ConnectTest, AfterEdgeDifTheJoinedLabelsAreTracedAndTheMethodStays) {
  // The method has to be set before the image is built, because the constructor already analyses
  // with the current settings.
  AppSettings().SegmentMethod = MethodEdgeDif;
  const std::vector<std::string> rings = {"aaaaa", "abbba", "abcba", "abbba", "aaaaa"};
  PaintedImage image(rings, GreyByClass(rings, [](char k) { return (k - 'a') * 100; }));
  ASSERT_EQ(image.S.SegmentCount, 3u) << "the colour edges are the class boundaries";
  Connect(image.S, ConnectModeKind::HolesToParent);
  EXPECT_EQ(image.S.SegmentCount, 1u);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodEdgeDif);
  // A second image is needed, as Connect has left the first with one segment. Merging ring 1 with
  // centre 2 leaves the outer ring and the joined segment.
  PaintedImage merged(rings, GreyByClass(rings, [](char k) { return (k - 'a') * 100; }));
  MergeSegments(merged.S, {1, 2}, false);
  EXPECT_EQ(merged.S.SegmentCount, 2u);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodEdgeDif);
}

TEST(ConnectTest, WithoutADocumentTheButtonsOnlyStoreTheirMode) {
  ASSERT_EQ(CurrentDocument, nullptr);
  const std::vector<std::string> strip = {"aabbcc"};
  PaintedImage image(strip, GreyByClass(strip, [](char k) { return (k - 'a') * 10; }));
  // The button gets no image, just a mode. With no current document there is nothing for it to
  // connect, so the setting changes and the drawn image keeps its three segments.
  ConnectPanelButton(ConnectModeKind::Full);
  EXPECT_EQ(AppSettings().ConnectMode, ConnectModeKind::Full);
  EXPECT_EQ(image.S.SegmentCount, 3u);
}

// A stroke over A then B, where B encloses the hole segment H.
class MergeTest : public ::testing::Test {
 protected:
  // A covers 6 pixels, B 14 and H 1. Rows must stay declared before Image, whose initialiser reads
  // it.
  const std::vector<std::string> Rows = {"AABBBBB", "AABBHBB", "AABBBBB"};
  PaintedImage Image{Rows, GreyByClass(Rows, [](char k) { return k == 'A' ? 20 : k == 'B' ? 90 : 200; })};
  ViewState View;

  // Replays mouse moves: each call continues from LastX and LastY, so these have to be moved on
  // after it. The list must hold at least one point; with exactly one the loop never runs, which
  // is a click without movement.
  void Stroke(std::initializer_list<std::pair<int, int>> points, bool left) {
    auto at = points.begin();
    View.LastX = at->first, View.LastY = at->second;
    for (++at; at != points.end(); ++at) {
      ContinueMergeStroke(View, Image.S, at->first, at->second);
      View.LastX = at->first, View.LastY = at->second;
    }
    EndMergeStroke(View, Image.S, left);
  }
};

TEST_F(MergeTest, ALeftStrokeTakesInTheEnclosedSegmentAndARightStrokeKeepsIt) {
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    PaintedImage image(Rows, GreyByClass(Rows, [](char k) { return k == 'A' ? 20 : k == 'B' ? 90 : 200; }));
    Segmenter& s = image.S;
    ASSERT_EQ(s.SegmentCount, 3u);
    ViewState v;
    ContinueMergeStroke(v, s, 5, 0);  // from (0, 0): over A, then B
    // The line along the top row lists the segments in the order it crosses them, and the several
    // pixels inside A or B add one entry each.
    EXPECT_EQ(v.MergeStroke, (std::vector<std::uint32_t>{0, 1}));
    EndMergeStroke(v, s, left);
    // Left gives 6 + 14 + 1 = 21 pixels; right gives 6 + 14 = 20 and leaves H with its 1.
    EXPECT_EQ(SortedAreas(s), left ? Areas({21}) : Areas({1, 20}));
    EXPECT_EQ(s.LabelMap[0], s.CurrentSegment) << "the joined segment is the current one";
    EXPECT_EQ(s.Selected[s.CurrentSegment], 1);
    EXPECT_EQ(s.SelectedCount, 1u);
    EXPECT_FALSE(v.MergeStrokeOpen);
    EXPECT_TRUE(v.MergeStroke.empty());
  }
}

TEST_F(MergeTest, AStrokeReenteringTheSameSegmentsManyTimesJoinsThemOnce) {
  // B and H alone: a one-entry room for the list would overflow on the second pass.
  Stroke({{3, 1}, {4, 1}, {3, 1}, {4, 1}, {3, 1}, {4, 1}, {3, 1}, {4, 1}, {3, 1}, {4, 1}, {3, 1}}, true);
  EXPECT_EQ(SortedAreas(Image.S), Areas({6, 15}));
  // The first stroke left A and the joined B with H, so this one runs back and forth between two
  // segments.
  Stroke({{0, 0}, {6, 2}, {0, 2}, {6, 0}, {0, 0}, {6, 2}, {0, 2}, {6, 0}}, false);
  EXPECT_EQ(SortedAreas(Image.S), Areas({21}));
}

TEST_F(MergeTest, AStrokeOutsideTheImageMergesNothingAndAClickStartsNoStroke) {
  Stroke({{-9, -4}, {-1, -1}, {-6, -2}}, true);
  Stroke({{3, 1}}, true);
  EXPECT_EQ(Image.S.SegmentCount, 3u);
  EXPECT_EQ(Image.S.SelectedCount, 0u);
  EXPECT_FALSE(View.MergeStrokeOpen);
}

TEST_F(MergeTest, AOneSegmentImageMergesIntoItselfAndSelectsIt) {
  const std::vector<std::string> one = {"aaa", "aaa"};
  PaintedImage image(one, GreyByClass(one, [](char) { return 50; }));
  ViewState v;
  ContinueMergeStroke(v, image.S, 2, 1);
  // LastX and LastY were not moved on, so both calls start at (0, 0). Each adds segment 0 again,
  // and the merge has to cope with a list of {0, 0} in an image of one segment.
  ContinueMergeStroke(v, image.S, 0, 1);  // from (0, 0) again: the list outgrows SegmentCount - 1
  ASSERT_EQ(v.MergeStroke.size(), 2u);
  EndMergeStroke(v, image.S, true);
  EXPECT_EQ(image.S.SegmentCount, 1u);
  EXPECT_EQ(image.S.SelectedCount, 1u);
}

}  // namespace
