// The fast paths give the results of the plain ones they replace: the Threshold grid built
// from the plane equals the grid of the class map, and a drag followed by its release ends in
// the analysis a direct segmentation makes, on random planes and on the photographs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/pixel_runs.h"
#include "analysis/pixel_sums.h"
#include "codegen/code_marks.h"
#include "codegen/polygon_reduction.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class FastPaths : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

// A plane of few distinct values, so many pixels sit exactly at the level, with a NaN or two.
Segmenter RandomPlane(std::uint32_t w, std::uint32_t h, unsigned seed) {
  Segmenter s;
  s.Width = w, s.Height = h, s.PixelCount = w * h;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, 4);
  s.DecisionPlane.resize(s.PixelCount);
  for (float& v : s.DecisionPlane) v = float(value(random)) * 0.25f;
  // A NaN compares false with any level, so both grids have to put it on the same side. Planes of
  // up to 3 pixels get none; 2 x 2 gets it at index 1.
  if (s.PixelCount > 3) s.DecisionPlane[s.PixelCount / 3] = std::numeric_limits<float>::quiet_NaN();
  // The range is set by hand rather than scanned from the plane, so it stays 0 to 1 even when a
  // small plane happens to miss an end value.
  s.DecisionMin = 0, s.DecisionMax = 1;
  return s;
}

// The grid BuildCrackGrid makes from the classes ThresholdLabels writes.
std::vector<std::uint8_t> ClassMapGrid(Segmenter s, float fraction) {
  ThresholdLabels(s, fraction);
  BuildCrackGrid(s, CurrentAnalysisOptions());
  return s.CrackGrid;
}

// Works on its own copy, so the grid is built straight from the plane with no class labels written
// first.
std::vector<std::uint8_t> PlaneGrid(Segmenter s, float fraction) {
  BuildThresholdCrackGrid(s, ThresholdLevel(s, fraction));
  return s.CrackGrid;
}

TEST_F(FastPaths, ThresholdGridFromThePlaneEqualsTheClassMapGrid) {
  const struct {
    std::uint32_t W, H;
  } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {8, 3}, {9, 7}, {17, 16}, {33, 21}, {64, 5}};
  unsigned seed = 1;
  for (const auto& size : sizes)
    for (const float fraction : {0.0f, 0.25f, 0.5f, 1.0f}) {
      // The running seed gives every pair of size and fraction its own plane, 9 x 4 = 36 in all.
      const Segmenter s = RandomPlane(size.W, size.H, seed++);
      EXPECT_EQ(PlaneGrid(s, fraction), ClassMapGrid(s, fraction)) << size.W << "x" << size.H << " at " << fraction;
    }
}

// The grid read from the plane's steps, made by one grid and read by the next, at several
// thread counts: the grid of the class map at every level, ties with the level included.
void ExpectStepGridsEqualClassMapGrids(const Segmenter& plane, const std::string& what) {
  for (const int threads : {1, 2, 3, 7}) {
    Segmenter s = plane;
    BuildThresholdCrackGrid(s, ThresholdLevel(s, 0.5f), threads, true);
    ASSERT_EQ(s.DecisionSteps.Steps.size(), s.PixelCount) << what << ": the steps are made";
    EXPECT_EQ(s.CrackGrid, ClassMapGrid(plane, 0.5f)) << what << " while making the steps, " << threads << " threads";
    for (const float fraction : {0.0f, 0.25f, 0.4f, 0.5f, 0.75f, 1.0f, 1.5f, -0.5f}) {
      BuildThresholdCrackGrid(s, ThresholdLevel(s, fraction), threads);
      EXPECT_EQ(s.CrackGrid, ClassMapGrid(plane, fraction)) << what << " at " << fraction << ", " << threads << " threads";
    }
  }
}

TEST_F(FastPaths, ThresholdGridFromThePlanesStepsEqualsTheClassMapGrid) {
  const struct {
    std::uint32_t W, H;
  } sizes[] = {{1, 1}, {9, 7}, {17, 16}, {33, 21}, {64, 5}, {70, 300}};
  unsigned seed = 40;
  for (const auto& size : sizes) {
    // Few values, so many sit exactly at a level and in its step, and a NaN.
    ExpectStepGridsEqualClassMapGrids(RandomPlane(size.W, size.H, seed++), std::to_string(size.W) + "x" + std::to_string(size.H));
    // Values spread finely over the range and beyond it: many in the level's step but not at it.
    Segmenter spread = RandomPlane(size.W, size.H, seed++);
    std::mt19937 random(seed);
    for (float& v : spread.DecisionPlane) v = float(std::uniform_real_distribution<double>(-0.2, 1.2)(random));
    spread.DecisionPlane[0] = std::numeric_limits<float>::infinity();
    if (spread.PixelCount > 1) spread.DecisionPlane[1] = -std::numeric_limits<float>::infinity();
    ExpectStepGridsEqualClassMapGrids(spread, "spread " + std::to_string(size.W) + "x" + std::to_string(size.H));
  }
}

TEST_F(FastPaths, ChangingTheDecisionPlaneForgetsItsSteps) {
  // A new plane, a plane of segment values, released planes: none is read through old steps.
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("coffee.bmp")));
  Segmenter& s = doc.Seg;
  BuildChannels(s, CurrentAnalysisOptions());
  BuildThresholdCrackGrid(s, ThresholdLevel(s, 0.5f), 1, true);
  ASSERT_EQ(s.DecisionSteps.Steps.size(), s.PixelCount);
  AnalysisOptions blurred = CurrentAnalysisOptions();
  blurred.BlurSigma = 3.0f;
  BuildChannels(s, blurred);
  EXPECT_TRUE(s.DecisionSteps.Steps.empty()) << "a new plane";
  BuildThresholdCrackGrid(s, ThresholdLevel(s, 0.5f), 1, true);
  EXPECT_EQ(s.CrackGrid, ClassMapGrid(s, 0.5f));
  s.Channel[0] = s.DecisionPlane;
  MakeDecisionPlane(s);
  EXPECT_TRUE(s.DecisionSteps.Steps.empty()) << "a plane handed over";
  BuildThresholdCrackGrid(s, ThresholdLevel(s, 0.5f), 1, true);
  ReleaseArrays(s);
  EXPECT_TRUE(s.DecisionSteps.Steps.empty()) << "the arrays released";
}

class Photographs : public FastPaths, public ::testing::WithParamInterface<const char*> {};

TEST_P(Photographs, ThresholdGridFromThePlaneEqualsTheClassMapGrid) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(GetParam())));
  Segmenter& s = doc.Seg;
  BuildChannels(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.DecisionPlane.size(), s.PixelCount);
  for (const float fraction : {0.2f, 0.45f, 0.7f}) EXPECT_EQ(PlaneGrid(s, fraction), ClassMapGrid(s, fraction)) << fraction;
  ExpectStepGridsEqualClassMapGrids(s, GetParam());
}

// What a segmentation leaves for every later step to read.
void ExpectSameAnalysis(const Segmenter& a, const Segmenter& b) {
  EXPECT_EQ(a.SegmentCount, b.SegmentCount);
  EXPECT_EQ(a.InnerContourCount, b.InnerContourCount);
  EXPECT_EQ(a.LabelMap, b.LabelMap);
  EXPECT_EQ(a.SegmentPixelStart, b.SegmentPixelStart);
  EXPECT_EQ(a.SegmentPixels, b.SegmentPixels);
  EXPECT_EQ(a.OuterContourStart, b.OuterContourStart);
  EXPECT_EQ(a.BoundaryPixelStart, b.BoundaryPixelStart);
  EXPECT_EQ(a.ParentSegment, b.ParentSegment);
  EXPECT_EQ(a.NeighbourStart, b.NeighbourStart);
  EXPECT_EQ(a.NeighbourList, b.NeighbourList);
  EXPECT_EQ(a.Selected, b.Selected);
  // The loop below indexes b by the length of a, so unequal lengths must stop here.
  ASSERT_EQ(a.Features.size(), b.Features.size());
  for (std::size_t seg = 0; seg < a.Features.size(); ++seg)
    for (int k = 0; k < FeatureCount; ++k) {
      const float x = a.Features[seg][k], y = b.Features[seg][k];
      // NaN never equals itself, so a pair of NaNs is accepted explicitly; degenerate shapes can
      // produce them.
      ASSERT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << "segment " << seg << " feature " << k;
    }
}

TEST_P(Photographs, DragThenReleaseEndsInTheDirectAnalysis) {
  ClosingDoc direct;
  ASSERT_TRUE(OpenDocumentFile(direct, TestDataPath(GetParam())));
  BuildChannels(direct.Seg, CurrentAnalysisOptions());
  AppSettings().ThresholdFraction = 0.45f;
  ThresholdLabels(direct.Seg, 0.45f);
  Analyse(direct.Seg, CurrentAnalysisOptions());

  ClosingDoc dragged;
  ASSERT_TRUE(OpenDocumentFile(dragged, TestDataPath(GetParam())));
  const CurrentDocumentScope current(dragged);  // the panels act on it
  ChooseSegmentMethod(MethodThreshold);
  for (const int position : {30, 60, 10}) TrackbarDragged(position);
  TrackbarReleased(45);
  ExpectSameAnalysis(dragged.Seg, direct.Seg);
}

// Both ways of summing, and the runs read back as the segment's own pixel list in order.
void ExpectRunsMatchPixels(const Segmenter& s) {
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    ASSERT_EQ(SumPixelRuns(s, seg), SumPixelByPixel(s, seg)) << "segment " << seg;
    std::vector<std::uint32_t> fromRuns;
    ForEachPixelRun(s, seg, [&](std::uint32_t y, std::uint32_t x0, std::uint32_t length, std::uint32_t p0) {
      // The start index must agree with the coordinates: at width 37, row 2 and column 5 give 79.
      EXPECT_EQ(p0, x0 + s.Width * y);
      for (std::uint32_t k = 0; k < length; ++k) fromRuns.push_back(p0 + k);
    });
    // The four-iterator form also compares lengths, so a missing or surplus pixel fails as well as
    // a misplaced one.
    ASSERT_TRUE(std::equal(fromRuns.begin(), fromRuns.end(), s.SegmentPixels.begin() + s.SegmentPixelStart[seg],
                           s.SegmentPixels.begin() + s.SegmentPixelStart[seg + 1]))
        << "segment " << seg;
  }
}

// The fill and the grouping in one pass against the two steps one after the other, from the
// same labelled boundary and hole pixels.
void ExpectFusedFillEqualsSteps(Segmenter s) {
  BuildCrackGrid(s, CurrentAnalysisOptions());
  TraceContours(s);
  LabelledPixels labelled;
  LabelBoundaryPixels(s, labelled);
  ResolveHoles(s, labelled);
  // The copy is taken only after the holes are resolved, so the two ways differ in nothing but the
  // fill and the grouping.
  Segmenter steps = s;
  FillLabels(steps, labelled);
  GroupPixelsBySegment(steps, labelled);
  FillAndGroupPixels(s, labelled);
  EXPECT_EQ(s.LabelMap, steps.LabelMap);
  EXPECT_EQ(s.SegmentPixelStart, steps.SegmentPixelStart);
  EXPECT_EQ(s.SegmentPixels, steps.SegmentPixels);
}

TEST_F(FastPaths, FillAndGroupInOnePassEqualsTheTwoSteps) {
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 1, 2}, {1, 30, 2}, {13, 11, 2}, {40, 25, 3}, {64, 9, 2}};
  unsigned seed = 21;
  for (const auto& m : maps)
    ExpectFusedFillEqualsSteps(ClassImage(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++)));
  for (const char* name : {"astronaut.bmp", "coffee.bmp"}) {
    const GreyImage photo = ReadGreyBmp(TestDataPath(name));
    ASSERT_GT(photo.Width, 0u) << name;
    ExpectFusedFillEqualsSteps(ClassImage(photo.Width, photo.Height, ThresholdClasses(photo, 0.45f)));
  }
}

TEST_F(FastPaths, RunSumsEqualPixelSumsOnRandomClassMaps) {
  // Few classes make large ragged segments; widths that are not multiples of 8, and a
  // one-column image where every run is one pixel long.
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 40, 2}, {37, 23, 2}, {64, 64, 3}, {101, 7, 2}};
  unsigned seed = 7;
  for (const auto& m : maps) {
    Segmenter s = ClassImage(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++));
    std::mt19937 random(seed);
    s.PackedImage.resize(3 * std::size_t{s.PixelCount});
    std::uint8_t* image = s.PackedImage.MutableData();
    for (std::size_t k = 0; k < s.PackedImage.size(); ++k) image[k] = std::uint8_t(random());
    TraceSegmentation(s, CurrentAnalysisOptions());
    ExpectRunsMatchPixels(s);
  }
}

TEST_P(Photographs, RunSumsEqualPixelSums) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(GetParam())));
  Segmenter& s = doc.Seg;
  BuildChannels(s, CurrentAnalysisOptions());
  for (const float fraction : {0.3f, 0.6f}) {
    ThresholdLabels(s, fraction);
    TraceSegmentation(s, CurrentAnalysisOptions());
    ExpectRunsMatchPixels(s);
  }
}

// The curve overlay and vertex discs as they were drawn step by step: the control point of
// each pair, 101 steps of t accumulated in float, every disc tested pixel by pixel.
void PaintPlainDisc(Segmenter& s, std::int64_t cx, std::int64_t cy, std::int64_t r, std::array<std::uint8_t, 3> bgr) {
  for (std::int64_t y = cy - r; y <= cy + r; ++y)
    for (std::int64_t x = cx - r; x <= cx + r; ++x) {
      // Clipping comes before the index is formed, since a negative coordinate would turn into a
      // huge unsigned offset.
      if (x < 0 || y < 0 || x >= std::int64_t{s.Width} || y >= std::int64_t{s.Height}) continue;
      // The edge is included: radius 0 paints one pixel and radius 3 paints 29.
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
      std::copy(bgr.begin(), bgr.end(), s.DisplayBuffer + DisplayOffset(s, 3 * std::size_t(y * s.Width + x)));
    }
}

void DrawPlainPolygonMarks(Segmenter& s, std::uint32_t seg, const std::vector<std::uint32_t>& V) {
  const std::uint32_t n = OuterContourLength(s, seg);
  // Entry 0 of V is not used as a vertex; the vertices are V[1] to V[count]. V must not be empty,
  // or the subtraction wraps.
  const std::size_t count = V.size() - 1;
  for (std::size_t k = 1; k <= count; ++k) {
    // The last vertex pairs with the first to close the outline: with three vertices the pairs are
    // 1-2, 2-3 and 3-1.
    const std::uint32_t a = V[k], b = V[k == count ? 1 : k + 1];
    const ContourPoint pa = OuterContourPoint(s, seg, a), pb = OuterContourPoint(s, seg, b);
    const std::int64_t mx = (pa.X + pb.X) / 2, my = (pa.R + pb.R) / 2;
    std::int64_t sumX = 0, sumR = 0, between = 0;
    // Visits the contour points strictly between a and b, wrapping at n: with n = 10, a = 8 and b
    // = 1 it takes 9 and 0. With a single vertex a equals b, and the walk covers the other n - 1
    // points. It ends only if b is below n.
    for (std::uint32_t j = (a + 1) % n; j != b; j = (j + 1) % n) {
      const ContourPoint p = OuterContourPoint(s, seg, j);
      sumX += p.X, sumR += p.R, ++between;
    }
    // With neighbouring vertices there is nothing to average, so the midpoint stays the control
    // point and no division by zero occurs.
    double cx = double(mx), cr = double(my);
    if (between > 0) {
      // Pushes the control point from the midpoint through the mean of the points between, 3.14
      // times as far: midpoint 10 and mean 12 give 16.28 before truncation.
      cx = double(TruncateCoordinate(double(mx) + (double(sumX) / double(between) - double(mx)) * 3.14));
      cr = double(TruncateCoordinate(double(my) + (double(sumR) / double(between) - double(my)) * 3.14));
    }
    // Adding in float is part of the expected result; computing t as a multiple of the step could
    // round some points to other pixels.
    for (float t = 0.0f; t < 1.0f; t += 0.01f) {
      const double u = t, w = 1.0 - u;
      // A quadratic curve drawn from pb at t = 0 towards pa; halfway the weights are 0.25, 0.5 and
      // 0.25.
      PaintPlainDisc(s, TruncateCoordinate(u * u * double(pa.X) + 2 * u * w * cx + w * w * double(pb.X)),
                     TruncateCoordinate(u * u * double(pa.R) + 2 * u * w * cr + w * w * double(pb.R)), 0, {255, 255, 0});
    }
  }
  // The discs come after all the curves of the segment, so they cover the curve pixels beneath
  // them.
  for (std::size_t k = 1; k < V.size(); ++k) {
    const ContourPoint p = OuterContourPoint(s, seg, V[k]);
    PaintPlainDisc(s, p.X, p.R, 3, {255, 0, 255});
  }
}

TEST_P(Photographs, PolygonMarksEqualThePlainStepByStepDrawing) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(GetParam())));
  Segmenter& s = doc.Seg;
  BuildChannels(s, CurrentAnalysisOptions());
  ThresholdLabels(s, 0.4f);
  TraceSegmentation(s, CurrentAnalysisOptions());
  const std::size_t bytes = (3 * std::size_t{s.Width} + std::size_t(s.RowPadding)) * s.Height;
  std::vector<std::uint8_t> fast(bytes, 0), plain(bytes, 0);
  std::uint8_t* const display = s.DisplayBuffer;
  for (const std::uint32_t passes : {0u, 2u}) {
    for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
      const std::vector<std::uint32_t> V = ReducePolygon(s, seg, passes);
      if (V.size() < 2) continue;
      s.DisplayBuffer = fast.data();
      DrawPolygonMarks(s, seg, V);
      s.DisplayBuffer = plain.data();
      DrawPlainPolygonMarks(s, seg, V);
    }
    ASSERT_EQ(fast, plain) << passes << " thinning passes";
  }
  s.DisplayBuffer = display;
}

// Each of the four photograph tests runs once per file, twelve runs in all.
INSTANTIATE_TEST_SUITE_P(TestData, Photographs, ::testing::Values("astronaut.bmp", "chelsea.bmp", "coffee.bmp"));

}  // namespace
