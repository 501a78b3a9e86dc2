// What keeps the memory of an analysis down gives the same results: contour lists sized by
// the grid's half-edges hold every contour, trimming them changes no entry a reader sees,
// released arrays really give their storage back, and code and reports written straight to
// their files are the bytes the strings would have held.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "analysis/statistics_report.h"
#include "base/release_storage.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "operations/statistics_output.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/test_support.h"

namespace {

// gtest constructs the fixture anew for each test, so every test has its own RecordingShell, in
// place before its body starts and alive until it ends.
class MemoryFootprint : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

// A class map of `classes` values at random, or a checkerboard (every inner edge a crack).
Segmenter ClassMap(std::uint32_t w, std::uint32_t h, int classes, unsigned seed) {
  // Only the size and the labels are filled in, which is what the tests below trace; there are no
  // image pixels and no display buffer, so such a Segmenter cannot stand in for an opened
  // document.
  Segmenter s;
  s.Width = w, s.Height = h, s.PixelCount = w * h;
  s.LabelMap.resize(s.PixelCount);
  std::mt19937 random(seed);
  // The test for 0 comes before the modulo, so a checkerboard never divides by zero. With w = 2
  // the pixels 0 to 3 get 0, 1, 1, 0: column plus row, modulo 2.
  for (std::uint32_t p = 0; p < s.PixelCount; ++p)
    s.LabelMap[p] = classes == 0 ? (p % w + p / w) % 2 : std::uint32_t(random() % unsigned(classes));
  return s;
}

TEST_F(MemoryFootprint, ContourListsSizedByTheHalfEdgesHoldEveryContour) {
  const struct {
    std::uint32_t W, H;
    int Classes;  // 0: checkerboard
  } cases[] = {{1, 1, 1}, {1, 7, 2}, {7, 1, 2}, {2, 2, 0}, {9, 7, 0}, {32, 17, 2}, {31, 33, 3}, {64, 48, 1}, {40, 40, 5}};
  unsigned seed = 1;
  for (const auto& c : cases) {
    Segmenter s = ClassMap(c.W, c.H, c.Classes, seed++);
    TraceSegmentation(s, CurrentAnalysisOptions());
    const std::size_t capacity = std::size_t(s.ContourCapacity);
    // The last entry of a start list is the number of entries all segments use together, so
    // comparing it with the capacity covers every contour at once.
    EXPECT_LE(s.OuterContourStart.back(), capacity) << c.W << "x" << c.H;
    EXPECT_LE(s.InnerContourStart.back(), capacity) << c.W << "x" << c.H;
    EXPECT_LE(s.BoundaryPixelStart.back(), capacity) << c.W << "x" << c.H;
    // Each pixel belongs to exactly one segment, so the pixel groups add up to the whole image.
    EXPECT_EQ(s.SegmentPixelStart.back(), s.PixelCount) << c.W << "x" << c.H;
  }
}

TEST_F(MemoryFootprint, APhotographsContourListsTakeFarLessThanFourEntriesPerPixel) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("coffee.bmp")));
  Segmenter& s = doc.Seg;
  // The order matters: the threshold labels come from the channels, and the tracing reads those
  // labels.
  BuildChannels(s, CurrentAnalysisOptions());
  ThresholdLabels(s, 0.5f);
  TraceSegmentation(s, CurrentAnalysisOptions());
  // One entry per pixel is the bound tested, a quarter of the four in the test's name.
  EXPECT_LT(std::size_t(s.ContourCapacity), std::size_t{s.PixelCount});
  EXPECT_LE(s.OuterContourStart.back(), std::size_t(s.ContourCapacity));
}

TEST_F(MemoryFootprint, TrimmingKeepsEveryListedEntryAndGivesBackTheRest) {
  Segmenter s = ClassMap(37, 29, 3, 7);
  TraceSegmentation(s, CurrentAnalysisOptions());
  // Trimming works in place, so the copy has to be taken first.
  const Segmenter before = s;
  TrimTraceLists(s);
  // The lists are held by reference because a copy would have a capacity of its own and tell
  // nothing about the trimmed one.
  const struct {
    const ContourList& Items;
    const std::vector<std::uint32_t>& Start;
    const ContourList& ItemsBefore;
  } lists[] = {{s.OuterContourVertices, s.OuterContourStart, before.OuterContourVertices},
               {s.BoundaryPixels, s.BoundaryPixelStart, before.BoundaryPixels},
               {s.InnerContourVertices, s.InnerContourStart, before.InnerContourVertices}};
  for (const auto& list : lists) {
    ASSERT_EQ(list.Items.size(), list.Start.back());
    EXPECT_EQ(list.Items.capacity(), list.Items.size());
    // Only as many entries as the trimmed list has are compared; the earlier list may go on past
    // them with unused room.
    EXPECT_TRUE(std::equal(list.Items.begin(), list.Items.end(), list.ItemsBefore.begin()));
  }
  EXPECT_EQ(s.OuterContourStart, before.OuterContourStart);
  EXPECT_EQ(s.InnerContourStart, before.InnerContourStart);
  EXPECT_EQ(s.BoundaryPixelStart, before.BoundaryPixelStart);
  EXPECT_EQ(s.SegmentArea, before.SegmentArea);
  EXPECT_EQ(s.SegmentArea.capacity(), s.SegmentArea.size());
  EXPECT_EQ(s.SegmentPixelStart, before.SegmentPixelStart);
}

TEST_F(MemoryFootprint, ReleasedArraysHaveNoStorageLeft) {
  std::vector<float> plane(1000, 1.0f);
  plane.clear();  // as `plane = {}` does: emptied, storage kept
  // The vector is already empty here but still has room for its 1000 floats, so releasing must not
  // stop at a size of zero.
  ReleaseStorage(plane);
  EXPECT_EQ(plane.capacity(), 0u);

  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("chelsea.bmp")));
  // SegmentCurrentDocument works on CurrentDocument, so this has to be set before the call.
  CurrentDocument = &doc;
  SegmentCurrentDocument();
  // Without segments the arrays could be empty anyway, and the capacity checks below would prove
  // nothing.
  ASSERT_GT(doc.Seg.SegmentCount, 0u);
  ReleaseArrays(doc.Seg);
  EXPECT_EQ(doc.Seg.DecisionPlane.capacity(), 0u);
  EXPECT_EQ(doc.Seg.LabelMap.capacity(), 0u);
  EXPECT_EQ(doc.Seg.OuterContourVertices.capacity(), 0u);
  EXPECT_EQ(doc.Seg.Features.capacity(), 0u);
}

// Every segment selected on a photograph: both kinds of code, the HTML with all three area
// types, streamed to a file and kept in Code.
TEST_F(MemoryFootprint, StreamedCodeIsTheGeneratedCodeAndDrawsNoMarks) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("astronaut.bmp")));
  CurrentDocument = &doc;
  AppSettings().ThresholdFraction = 0.4f;
  SegmentCurrentDocument();
  Segmenter& s = doc.Seg;
  ASSERT_GT(s.SegmentCount, 2u);
  s.Selected.assign(s.SegmentCount, 1);
  CodeGenerator& g = TheCodeGenerator();
  SyncCodeSegments(g);
  // Segments 0 to 5 get 0, 1, 2, 3, 0, 1. This follows SyncCodeSegments, so that the generator
  // already knows this segmentation when its entries are indexed by segment.
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) g.AreaType[seg] = std::int32_t(seg % 4);
  const std::size_t displayBytes = std::size_t(s.RowStride) * s.Height;
  for (const bool svg : {false, true}) {
    g.SvgMode = svg ? 1 : 0;
    // Taken anew in each round and compared right after streaming, so whatever the write into Code
    // does to the display in the round before is not counted against the stream.
    const std::vector<std::uint8_t> display(s.DisplayBuffer, s.DisplayBuffer + displayBytes);
    const std::string path = TempPath(svg ? "streamed.svg" : "streamed.htm");
    ASSERT_TRUE(StreamCodeFile(g, path));
    EXPECT_TRUE(std::equal(display.begin(), display.end(), s.DisplayBuffer)) << "svg " << svg;
    // A copy, because the write into Code below uses the same generator and its CodeLine; without
    // it the last check would compare the list with itself.
    const std::vector<std::int32_t> streamedLines = g.CodeLine;
    if (svg) {
      g.WriteSvg(s);
    } else {
      g.WriteHtml(s, DocumentFilePath(&doc));
    }
    // 1 << 17 is 131072 bytes; a shorter text would not show that the joins between blocks are
    // right.
    ASSERT_GT(g.Code.size(), std::size_t{1} << 17) << "more than one block";
    EXPECT_EQ(ReadWholeFile(path), g.Code) << "svg " << svg;
    EXPECT_EQ(streamedLines, g.CodeLine) << "svg " << svg;
  }
}

TEST_F(MemoryFootprint, AReportWrittenInBlocksIsTheWholeReportText) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("coffee.bmp")));
  CurrentDocument = &doc;
  AppSettings().ThresholdFraction = 0.5f;
  SegmentCurrentDocument();
  Segmenter& s = doc.Seg;
  s.Selected.assign(s.SegmentCount, 1);
  // Selected is filled directly here, so the count has to be brought into step by hand before the
  // report is written.
  s.SelectedCount = s.SegmentCount;
  s.FeatureShown.assign(FeatureCount, 1);
  const std::string path = TempPath("blocks-report.txt");
  ASSERT_EQ(WriteReportFile(s, path), ReportOutcome::Written);
  // Made from the same unchanged Segmenter as the file, so any difference comes from the way it
  // was written.
  const std::string text = StatisticsReportText(s);
  ASSERT_GT(text.size(), std::size_t{1} << 17) << "more than one block";
  EXPECT_EQ(ReadWholeFile(path), text);
}

}  // namespace
