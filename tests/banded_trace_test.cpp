// The contour walk in row bands makes the lists the walk in raster order makes, on grids
// whose seams cut through segments, holes and contours that pass their lowest vertex twice,
// and through the pipeline on a photograph large enough for bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/row_bands.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class BandedTrace : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

std::vector<std::uint32_t> Covered(const ContourList& list, const std::vector<std::uint32_t>& start) {
  return {list.begin(), list.begin() + (start.empty() ? 0 : start.back())};
}

// Walks s's grid once in raster order and once in bands, and compares every list.
void ExpectBandsWalkAsOne(const Segmenter& built, int threads, std::uint32_t minRows, const std::string& what) {
  Segmenter one = built, bands = built;
  TraceContours(one, 1);
  TraceContoursInBands(bands, threads, minRows);
  SCOPED_TRACE(what + ", " + std::to_string(threads) + " threads, bands of " + std::to_string(minRows) + "+ rows");
  ASSERT_EQ(bands.SegmentCount, one.SegmentCount);
  ASSERT_EQ(bands.InnerContourCount, one.InnerContourCount);
  EXPECT_EQ(bands.OuterContourStart, one.OuterContourStart);
  EXPECT_EQ(bands.InnerContourStart, one.InnerContourStart);
  EXPECT_EQ(bands.BoundaryPixelStart, one.BoundaryPixelStart);
  EXPECT_EQ(bands.SegmentArea, one.SegmentArea);
  EXPECT_EQ(Covered(bands.OuterContourVertices, bands.OuterContourStart),
            Covered(one.OuterContourVertices, one.OuterContourStart));
  EXPECT_EQ(Covered(bands.InnerContourVertices, bands.InnerContourStart),
            Covered(one.InnerContourVertices, one.InnerContourStart));
  EXPECT_EQ(Covered(bands.BoundaryPixels, bands.BoundaryPixelStart), Covered(one.BoundaryPixels, one.BoundaryPixelStart));
  EXPECT_EQ(std::count(bands.CrackGrid.begin(), bands.CrackGrid.end(), 0), std::ptrdiff_t(bands.CrackGrid.size()))
      << "every crack walked";
}

void ExpectBandsWalkAsOneAtEveryCount(const Segmenter& built, const std::string& what) {
  for (const int threads : {2, 3, 7, 40})
    for (const std::uint32_t minRows : {1u, 2u, 5u}) ExpectBandsWalkAsOne(built, threads, minRows, what);
}

Segmenter ClassGrid(std::uint32_t w, std::uint32_t h, std::vector<std::uint32_t> classes) {
  Segmenter s = ClassImage(w, h, std::move(classes));
  AnalysisOptions options;
  options.SegmentMethod = MethodThreshold;
  BuildCrackGrid(s, options);
  return s;
}

// The Edge Dif grid of a random grey plane of four levels: pruned difference cracks, open
// structures, chains into loops, vertices of one class.
Segmenter EdgeDifGrid(std::uint32_t w, std::uint32_t h, float fraction, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<float> plane(std::size_t{w} * h);
  for (float& v : plane) v = float(random() % 4);
  Segmenter s = ClassImage(w, h, {});
  s.Channel[0] = std::move(plane);
  AnalysisOptions options;
  options.SegmentMethod = MethodEdgeDif;
  options.DistanceMeasure = DistanceGray;
  options.ThresholdFraction = fraction;
  BuildCrackGrid(s, options);
  return s;
}

TEST_F(BandedTrace, RandomClassMapsWalkAsInRasterOrder) {
  // Two classes make noise-like segments with holes and saddles; more classes make vertices
  // where three cracks meet. One-row and one-column images have nothing to cut.
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 1, 2}, {1, 17, 2}, {17, 1, 2}, {2, 2, 2}, {9, 7, 2}, {31, 29, 2}, {64, 40, 2}, {23, 37, 3}, {40, 33, 5}};
  unsigned seed = 3;
  for (const auto& m : maps)
    ExpectBandsWalkAsOneAtEveryCount(ClassGrid(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++)),
                                     std::to_string(m.W) + "x" + std::to_string(m.H) + " of " + std::to_string(m.Classes));
}

TEST_F(BandedTrace, ThresholdedPhotographsWalkAsInRasterOrder) {
  // Large segments whose outlines and holes cross many seams, the frame all of them.
  for (const char* name : {"astronaut.bmp", "chelsea.bmp", "coffee.bmp"}) {
    const GreyImage photo = ReadGreyBmp(TestDataPath(name));
    ASSERT_GT(photo.Width, 0u) << name;
    for (const float fraction : {0.3f, 0.55f}) {
      const Segmenter s = ClassGrid(photo.Width, photo.Height, ThresholdClasses(photo, fraction));
      for (const int threads : {2, 3, 7})
        for (const std::uint32_t minRows : {1u, 64u}) ExpectBandsWalkAsOne(s, threads, minRows, name);
    }
  }
}

TEST_F(BandedTrace, EdgeDifGridsWalkAsInRasterOrder) {
  // Pruned difference cracks: open structures, chains into loops, vertices of one class.
  const struct {
    std::uint32_t W, H;
    float Fraction;
  } cases[] = {{12, 10, 0.3f}, {30, 26, 0.5f}, {41, 35, 0.7f}};
  unsigned seed = 11;
  for (const auto& c : cases)
    ExpectBandsWalkAsOneAtEveryCount(EdgeDifGrid(c.W, c.H, c.Fraction, seed++),
                                     "edge differences " + std::to_string(c.W) + "x" + std::to_string(c.H));
}

TEST_F(BandedTrace, AStructureHangingByItsLowestCornerWalksAsInRasterOrder) {
  // The hole contour that passes vertex (1,1) twice (see the Edge Dif tests), cut by seams
  // between every pair of rows: its pieces must join into the one contour.
  const std::uint32_t w = 6, h = 4, a = w + 1;
  Segmenter s = ClassGrid(w, h, std::vector<std::uint32_t>(w * h, 0));
  const auto crack = [&](std::uint32_t x, std::uint32_t y, unsigned d) {
    const std::uint32_t v = x + a * y, u = d == 1 ? v + 1 : v + a;
    s.CrackGrid[v] = std::uint8_t(s.CrackGrid[v] | d);
    s.CrackGrid[u] = std::uint8_t(s.CrackGrid[u] | (d == 1 ? 4 : 8));
  };
  crack(1, 1, 2), crack(1, 1, 1), crack(2, 1, 1);
  crack(1, 2, 1), crack(2, 2, 2), crack(1, 3, 1), crack(1, 2, 2);
  crack(3, 1, 1), crack(4, 1, 2), crack(3, 2, 1), crack(3, 1, 2);
  s.ContourCapacity = 4 * std::int32_t(s.CrackGrid.size());
  ExpectBandsWalkAsOneAtEveryCount(s, "hanging structure");
}

TEST_F(BandedTrace, TheThresholdGridsMarksOfCracklessRunsLeaveTheWalksAsTheyAre) {
  // The grid built from the plane marks its runs of 64 vertices without cracks; the walks that
  // pass those runs by make the lists of walks that look at every vertex.
  const GreyImage photo = ReadGreyBmp(TestDataPath("coffee.bmp"));
  ASSERT_GT(photo.Width, 0u);
  const struct {
    std::uint32_t W, H;
  } sizes[] = {{photo.Width, photo.Height}, {63, 40}, {64, 9}, {130, 70}, {200, 3}};
  for (const auto& size : sizes) {
    Segmenter s = ClassImage(size.W, size.H, {});
    const GreyImage grey = Resample(photo, size.W, size.H);
    s.DecisionPlane = grey.Grey;
    for (const float level : {40.0f, 120.0f, 200.0f}) {
      BuildThresholdCrackGrid(s, level, 1);
      ASSERT_EQ(s.CrackBlocks.size(), std::size_t{(size.W + 64) / 64} * (size.H + 1));
      s.ContourCapacity = std::int32_t(4 * s.CrackGrid.size());
      Segmenter unmarked = s;
      unmarked.CrackBlocks.clear();
      const std::string what = std::to_string(size.W) + "x" + std::to_string(size.H) + " at " + std::to_string(level);
      Segmenter marked = s;
      TraceContours(marked, 1);
      Segmenter plain = unmarked;
      TraceContours(plain, 1);
      EXPECT_EQ(marked.OuterContourStart, plain.OuterContourStart) << what;
      EXPECT_EQ(marked.InnerContourStart, plain.InnerContourStart) << what;
      EXPECT_EQ(Covered(marked.OuterContourVertices, marked.OuterContourStart),
                Covered(plain.OuterContourVertices, plain.OuterContourStart)) << what;
      EXPECT_EQ(Covered(marked.BoundaryPixels, marked.BoundaryPixelStart), Covered(plain.BoundaryPixels, plain.BoundaryPixelStart))
          << what;
      for (const int threads : {2, 3, 7}) ExpectBandsWalkAsOne(unmarked, threads, 2, "unmarked " + what);
      for (const int threads : {2, 3, 7}) ExpectBandsWalkAsOne(s, threads, 2, "marked " + what);
    }
  }
}

// ---- The label steps in bands --------------------------------------------------------------

struct LabelArrays {
  std::vector<std::uint32_t> Labels, Pixels, PixelStart, Areas, Parents, Children;
  explicit LabelArrays(const Segmenter& s)
      : Labels(s.LabelMap), Pixels(s.SegmentPixels), PixelStart(s.SegmentPixelStart), Areas(s.SegmentArea),
        Parents(s.ParentSegment), Children(s.ChildCount) {}
};

void ExpectSameLabelArrays(const LabelArrays& got, const LabelArrays& want) {
  EXPECT_EQ(got.Labels, want.Labels);
  EXPECT_EQ(got.PixelStart, want.PixelStart);
  EXPECT_EQ(got.Pixels, want.Pixels);
  EXPECT_EQ(got.Areas, want.Areas);
  EXPECT_EQ(got.Parents, want.Parents);
  EXPECT_EQ(got.Children, want.Children);
}

// The label steps after a one-thread walk, on `threads` threads in bands of at least minRows
// rows and minEntries boundary list entries; whether the fill and grouping went by bands.
bool LabelInBands(Segmenter& s, int threads, std::uint32_t minRows, std::uint32_t minEntries) {
  LabelledPixels labelled;
  LabelBoundaryPixelsInBands(s, labelled, threads, minEntries);
  ResolveHoles(s, labelled);
  return FillAndGroupPixelsInBands(s, labelled, threads, minRows);
}

void ExpectLabelBandsAsOne(const Segmenter& built, const std::string& what) {
  Segmenter traced = built;
  TraceContours(traced, 1);
  Segmenter one = traced;
  EXPECT_FALSE(LabelInBands(one, 1, 1, 1)) << what;
  const LabelArrays want(one);
  for (const int threads : {2, 3, 4})
    for (const std::uint32_t minRows : {1u, 2u, 5u})
      for (const std::uint32_t minEntries : {1u, 7u}) {
        SCOPED_TRACE(what + ", " + std::to_string(threads) + " threads, bands of " + std::to_string(minRows) +
                     "+ rows, " + std::to_string(minEntries) + "+ entries");
        Segmenter bands = traced;
        // Every tracing labels the first pixel of each row, so the rows always band.
        EXPECT_EQ(LabelInBands(bands, threads, minRows, minEntries), RowBandCount(built.Height, threads, minRows) > 1);
        ExpectSameLabelArrays(LabelArrays(bands), want);
      }
}

TEST_F(BandedTrace, LabelStepsInBandsGiveTheOneThreadLabelsGroupsAndParents) {
  // Noise-like maps of many small segments with holes; a wide one; maps too small to cut.
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 1, 2}, {1, 17, 2}, {17, 1, 2}, {9, 7, 2}, {31, 29, 2}, {64, 40, 2}, {23, 37, 3}, {40, 33, 5}, {300, 6, 2}};
  unsigned seed = 5;
  for (const auto& m : maps)
    ExpectLabelBandsAsOne(ClassGrid(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++)),
                          std::to_string(m.W) + "x" + std::to_string(m.H) + " of " + std::to_string(m.Classes));
  // Rings in rings: each hole holds a segment with a hole of its own, and every ring and hole
  // crosses the seams. Then combs whose teeth a segment begun above re-enters, side by side
  // with a segment begun lower down, several times on one row.
  const std::vector<std::vector<std::string>> drawn = {
      {"aaaaaaaaaaaa", "abbbbbbbbbba", "abaaaaaaaaba", "abaccccccaba", "abacaaaacaba", "abacaddacaba",
       "abacaddacaba", "abacaaaacaba", "abaccccccaba", "abaaaaaaaaba", "abbbbbbbbbba", "aaaaaaaaaaaa"},
      {"aaaaaaaaaaaaa", "abbbbbbbbbbba", "abababababbba", "abababababaaa", "abababaaabaca", "abaaabacabaca",
       "abacabacaaaca", "aaacaaacccccc"},
  };
  for (const auto& rows : drawn)
    ExpectLabelBandsAsOne(ClassGrid(std::uint32_t(rows[0].size()), std::uint32_t(rows.size()), ClassesFromRows(rows)),
                          rows[1]);
  for (const char* name : {"astronaut.bmp", "coffee.bmp"}) {
    const GreyImage photo = ReadGreyBmp(TestDataPath(name));
    ASSERT_GT(photo.Width, 0u) << name;
    ExpectLabelBandsAsOne(ClassGrid(photo.Width, photo.Height, ThresholdClasses(photo, 0.45f)), name);
  }
}

TEST_F(BandedTrace, LabelStepsInBandsOnEdgeDifGridsGiveTheOneThreadOnes) {
  // Cracks from colour differences: loops joined by crack chains, a segment on both sides.
  const struct {
    std::uint32_t W, H;
    float Fraction;
  } cases[] = {{12, 10, 0.3f}, {30, 26, 0.5f}, {41, 35, 0.7f}};
  unsigned seed = 17;
  for (const auto& c : cases)
    ExpectLabelBandsAsOne(EdgeDifGrid(c.W, c.H, c.Fraction, seed++),
                          "edge differences " + std::to_string(c.W) + "x" + std::to_string(c.H));
}

TEST_F(BandedTrace, DeferredLabelsFinishOnTheThreadsOfTheirTraceAsOnOne) {
  // Large enough for the pipeline's own bands of rows, and the noise (some 130,000 segments)
  // for its bands of boundary entries too.
  const GreyImage photo = Resample(ReadGreyBmp(TestDataPath("coffee.bmp")), 1200, 900);
  const struct {
    std::uint32_t W, H;
    std::vector<std::uint32_t> Classes;
    std::uint32_t LeastEntries;
  } maps[] = {{1024, 1024, RandomClasses(1024 * 1024, 2, 9), 2u << 16}, {1200, 900, ThresholdClasses(photo, 0.45f), 0}};
  for (const auto& m : maps) {
    ASSERT_GE(m.H, 4 * MinBandRows(m.W));
    std::vector<LabelArrays> results;
    for (const int threads : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::to_string(m.W) + "x" + std::to_string(m.H) + " on " + std::to_string(threads) + " threads");
      Segmenter s = ClassImage(m.W, m.H, m.Classes);
      AnalysisOptions options;
      options.SegmentMethod = MethodThreshold;
      options.DeferLabels = true;
      options.Threads = threads;
      TraceSegmentation(s, options);
      ASSERT_TRUE(s.LabelsPending);
      EXPECT_EQ(s.PendingLabelThreads, threads);
      ASSERT_GE(s.BoundaryPixelStart.back(), m.LeastEntries) << "enough entries for bands of the boundary list";
      Segmenter copy = s;  // a copy finishes as the original does
      EnsureLabels(s);
      EnsureLabels(copy);
      EXPECT_FALSE(s.LabelsPending);
      results.emplace_back(s);
      ExpectSameLabelArrays(LabelArrays(copy), results.back());
      ExpectSameLabelArrays(results.back(), results.front());
    }
  }
}

// A photograph resampled to 2400x1600, so that the pipeline's own bands (64 rows or more) cut it.
struct LargePhotograph {
  GreyImage Grey;
  LargePhotograph() {
    Grey = Resample(ReadGreyBmp(TestDataPath("coffee.bmp")), 2400, 1600);
  }
  std::uint8_t At(std::uint32_t x, std::uint32_t y) const {
    return std::uint8_t(std::clamp(std::lround(Grey.Grey[x + std::size_t{Grey.Width} * y]), 0l, 255l));
  }
};

TEST_F(BandedTrace, DragPreviewAndAnalysisOfALargePhotographAreTheOneThreadOnes) {
  const LargePhotograph photo;
  ASSERT_EQ(photo.Grey.Width, 2400u);
  struct Result {
    std::vector<std::uint8_t> Preview;
    std::vector<std::uint32_t> Outer, Inner, Boundary, Labels, Pixels, Parents;
    std::vector<SegmentFeatures> Features;
  };
  std::vector<Result> results;
  for (const int threads : {1, 2, 3, 7}) {
    AppSettings().Threads = threads;
    TestImage image(photo.Grey.Width, photo.Grey.Height, [&](std::uint32_t x, std::uint32_t y) { return photo.At(x, y); });
    ChooseSegmentMethod(MethodThreshold);
    Result r;
    TrackbarDragged(40);
    const Segmenter& s = image.Doc.Seg;
    r.Preview.assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
    TrackbarReleased(55);
    r.Outer = Covered(s.OuterContourVertices, s.OuterContourStart);
    r.Inner = Covered(s.InnerContourVertices, s.InnerContourStart);
    r.Boundary = Covered(s.BoundaryPixels, s.BoundaryPixelStart);
    r.Labels = s.LabelMap, r.Pixels = s.SegmentPixels, r.Parents = s.ParentSegment;
    r.Features = s.Features;
    ASSERT_GT(s.SegmentCount, 50u);
    results.push_back(std::move(r));
  }
  for (std::size_t i = 1; i < results.size(); ++i) {
    SCOPED_TRACE("threads case " + std::to_string(i));
    EXPECT_EQ(results[i].Preview, results[0].Preview);
    EXPECT_EQ(results[i].Outer, results[0].Outer);
    EXPECT_EQ(results[i].Inner, results[0].Inner);
    EXPECT_EQ(results[i].Boundary, results[0].Boundary);
    EXPECT_EQ(results[i].Labels, results[0].Labels);
    EXPECT_EQ(results[i].Pixels, results[0].Pixels);
    EXPECT_EQ(results[i].Parents, results[0].Parents);
    ASSERT_EQ(results[i].Features.size(), results[0].Features.size());
    EXPECT_TRUE(std::equal(results[i].Features.begin(), results[i].Features.end(), results[0].Features.begin(),
                           [](const SegmentFeatures& x, const SegmentFeatures& y) {
                             for (int k = 0; k < FeatureCount; ++k)
                               if (!(x[k] == y[k] || (std::isnan(x[k]) && std::isnan(y[k])))) return false;
                             return true;
                           }));
  }
}

}  // namespace
