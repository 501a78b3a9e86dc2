// An analysis for outputs gives lists back early and makes what it still needs from the
// contours it keeps: the boundary pixels (the display paints the same bytes without the
// tracing's boundary list) and the label map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/topology.h"
#include "base/release_storage.h"
#include "base/row_bands.h"
#include "display/render.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/contour_walk.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Pinched contours (segments touching at a corner), holes with islands in them, single
// pixels, a segment filling the image and a checkerboard.
const std::vector<std::vector<std::string>> Pictures = {
    {"a"},
    {"ab", "ba"},
    {"aaaaaa", "abbbba", "abaaba", "abbbba", "aaaaaa"},
    {"aabaa", "abbba", "aabaa", "baaab", "ababa"},
    {"aaaaaaa", "abbbbba", "abcccba", "abcacba", "abcccba", "abbbbba", "aaaaaaa"},
    {"abababababab", "babababababa", "abababababab", "babababababa"},
    {"aaaaaaaaaaaa", "aaaaaaaaaaaa"},
};

// The pictures above and maps of random classes, traced.
std::vector<Segmenter> TracedPictures() {
  std::vector<Segmenter> traced;
  for (const auto& rows : Pictures) traced.push_back(Traced(rows));
  for (unsigned seed = 1; seed <= 6; ++seed) {
    traced.push_back(ClassImage(23 + seed, 17, RandomClasses((23 + seed) * 17, 2 + seed % 3, seed)));
    TraceSegmentation(traced.back(), CurrentAnalysisOptions());
  }
  return traced;
}

std::string Named(const Segmenter& s, std::size_t picture) {
  return "picture " + std::to_string(picture) + " (" + std::to_string(s.Width) + "x" + std::to_string(s.Height) + ")";
}

TEST(OutputsAnalysisLists, EverySegmentsBoundaryListFollowsFromItsOuterContour) {
  const std::vector<Segmenter> traced = TracedPictures();
  for (std::size_t n = 0; n < traced.size(); ++n) {
    const Segmenter& s = traced[n];
    ASSERT_EQ(s.BoundaryPixelStart.size(), std::size_t{s.SegmentCount} + 1) << Named(s, n);
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
      std::vector<std::uint32_t> made;
      const std::uint32_t first = s.OuterContourStart[seg], end = s.OuterContourStart[seg + 1];
      ForEachBoundaryPixel(s.Width, s.OuterContourVertices.data() + first, end - first,
                           [&made](std::uint32_t p) { made.push_back(p); });
      const std::vector<std::uint32_t> listed(s.BoundaryPixels.begin() + s.BoundaryPixelStart[seg],
                                              s.BoundaryPixels.begin() + s.BoundaryPixelStart[seg + 1]);
      EXPECT_EQ(made, listed) << Named(s, n) << " segment " << seg;
    }
  }
}

TEST(OutputsAnalysisLists, TheContoursGiveBackTheLabelsTheTracingGave) {
  std::vector<Segmenter> traced = TracedPictures();
  for (std::size_t n = 0; n < traced.size(); ++n) {
    Segmenter& s = traced[n];
    const std::vector<std::uint32_t> labels = s.LabelMap;
    ReleaseStorage(s.LabelMap);
    ReleaseStorage(s.SegmentPixels);
    ReleaseStorage(s.BoundaryPixels);
    ReleaseStorage(s.BoundaryPixelStart);
    LabelsFromContours(s);
    EXPECT_EQ(s.LabelMap, labels) << Named(s, n);
  }
}

// A render on a padded display buffer of its own; without options the image alone.
std::vector<std::uint8_t> Rendered(Segmenter s, const RenderOptions* options) {
  s.RowPadding = std::int32_t(s.Width & 3);
  s.RowStride = std::int32_t(3 * s.Width) + s.RowPadding;
  std::vector<std::uint8_t> display(std::size_t(s.RowStride) * s.Height, 0);
  s.DisplayBuffer = display.data();
  if (options)
    RenderDisplay(s, *options);
  else
    FillDisplayFromImage(s);
  return display;
}

// Every segment in turn as the current one (its dashed outline starts at an odd or an even
// place of the whole list, and a large one gets corner markers), outlines of both groups in
// colours the picture does not have, on one thread and on several.
TEST(OutputsAnalysisLists, TheDisplayIsTheSameWithoutTheBoundaryList) {
  RecordingShell shell;
  const auto colour = [](std::uint32_t x, std::uint32_t y) { return Bgr{std::uint8_t(40 + 7 * x), 90, std::uint8_t(60 + 5 * y)}; };
  const std::vector<std::string> rows = {"aaaaaaaaaaaa", "abbbbbbbbbba", "abccccaaccba", "abcaacaaccba",
                                         "abccccbbbbba", "abbbbbbbbdda", "aaaaaaaaaadd"};
  Segmenter listed = Analysed(rows, colour);
  listed.Selected.assign(listed.SegmentCount, 0);
  for (std::uint32_t seg = 0; seg < listed.SegmentCount; seg += 2) listed.Selected[seg] = 1;
  Segmenter released = listed;
  ReleaseStorage(released.BoundaryPixels);
  ReleaseStorage(released.BoundaryPixelStart);
  const struct {
    const char* What;
    ContourStyle Selected, Rejected, Highlight;
    int Threads;
  } cases[] = {
      {"red and blue outlines", ContourStyle::Red, ContourStyle::Blue, ContourStyle::Green, 1},
      {"red and blue outlines on three threads", ContourStyle::Red, ContourStyle::Blue, ContourStyle::Green, 3},
      {"white outlines of the selected only", ContourStyle::White, ContourStyle::NoContour, ContourStyle::Black, 1},
  };
  const std::vector<std::uint8_t> image = Rendered(listed, nullptr);
  for (const auto& c : cases)
    for (std::uint32_t current = 0; current < listed.SegmentCount; ++current) {
      RenderOptions options;
      options.SelectedContour = c.Selected, options.RejectedContour = c.Rejected, options.Highlight = c.Highlight;
      options.Threads = c.Threads;
      listed.CurrentSegment = released.CurrentSegment = current;
      const std::vector<std::uint8_t> withList = Rendered(listed, &options);
      EXPECT_NE(withList, image) << c.What << ": outlines are painted";
      EXPECT_EQ(Rendered(released, &options), withList) << c.What << ", current segment " << current;
    }
}

// A random map of some 70,000 segments, enough for bands of segments and of rows: on three
// threads the label map, the neighbour table and the display come out as on one.
TEST(OutputsAnalysisLists, BandsOfSegmentsAndRowsGiveWhatOneThreadGives) {
  RecordingShell shell;
  constexpr std::uint32_t width = 4096, height = 128;
  const std::vector<std::uint32_t> classes = RandomClasses(width * height, 2, 7);
  std::vector<std::string> rows(height, std::string(width, 'a'));
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) rows[y][x] = char('a' + classes[std::size_t{width} * y + x]);
  const auto colour = [](std::uint32_t x, std::uint32_t y) { return Bgr{std::uint8_t(x), std::uint8_t(y), 99}; };
  Segmenter listed = Analysed(rows, colour);
  ASSERT_GE(listed.SegmentCount, 3 * MinSegmentsPerBand);
  ASSERT_GE(height, 2 * MinBandRows(width));
  listed.Selected.assign(listed.SegmentCount, 0);
  for (std::uint32_t seg = 0; seg < listed.SegmentCount; seg += 3) listed.Selected[seg] = 1;

  Segmenter relabelled = listed;
  ReleaseStorage(relabelled.LabelMap);
  LabelsFromContours(relabelled, 3);
  EXPECT_EQ(relabelled.LabelMap, listed.LabelMap);

  Segmenter oneWalk = listed, twoWalks = listed;
  BuildNeighbourTable(oneWalk);
  BuildNeighbourTableInTwoWalks(twoWalks, 3);
  EXPECT_EQ(twoWalks.NeighbourStart, oneWalk.NeighbourStart);
  EXPECT_EQ(twoWalks.NeighbourList, oneWalk.NeighbourList);

  Segmenter released = listed;
  ReleaseStorage(released.BoundaryPixels);
  ReleaseStorage(released.BoundaryPixelStart);
  RenderOptions options;
  options.SelectedContour = ContourStyle::Red, options.RejectedContour = ContourStyle::Blue;
  options.Threads = 1;
  const std::vector<std::uint8_t> withList = Rendered(listed, &options);
  options.Threads = 3;
  EXPECT_EQ(Rendered(released, &options), withList);
}

}  // namespace
