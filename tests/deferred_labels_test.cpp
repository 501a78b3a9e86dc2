// A trackbar drag leaves the label work of its trace for later: finished on demand it gives
// the labels, pixel groups, parents and areas a direct trace gives, and every reader during
// the drag sees those labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/render.h"
#include "display/view_layout.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/mouse_modes.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class DeferredLabels : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

// Compares the arrays element by element, segment numbers included, so finishing the labels late
// must number the segments in the same order as a direct trace, not merely find the same regions.
void ExpectSameLabels(const Segmenter& a, const Segmenter& b) {
  EXPECT_EQ(a.SegmentCount, b.SegmentCount);
  EXPECT_EQ(a.LabelMap, b.LabelMap);
  EXPECT_EQ(a.SegmentPixelStart, b.SegmentPixelStart);
  EXPECT_EQ(a.SegmentPixels, b.SegmentPixels);
  EXPECT_EQ(a.ParentSegment, b.ParentSegment);
  EXPECT_EQ(a.ChildCount, b.ChildCount);
  EXPECT_EQ(a.SegmentArea, b.SegmentArea);
  EXPECT_EQ(a.BoundaryPixelStart, b.BoundaryPixelStart);
}

// Starts from the current settings, so that DeferLabels is the one difference from a direct trace.
AnalysisOptions Deferring() {
  AnalysisOptions options = CurrentAnalysisOptions();
  options.DeferLabels = true;
  return options;
}

// Traced directly and traced deferred then finished, from the same classes; and the area
// test the render makes while the labels are pending agrees with the finished areas.
void ExpectDeferredEqualsDirect(const Segmenter& classes, bool checkAreaTests) {
  // Both traces work on their own copy of the same classes, so neither can use anything the other
  // produced.
  Segmenter direct = classes;
  TraceSegmentation(direct, CurrentAnalysisOptions());
  EXPECT_FALSE(direct.LabelsPending);
  EXPECT_TRUE(direct.CrackGrid.empty()) << "a full trace frees its grid";
  Segmenter deferred = classes;
  TraceSegmentation(deferred, Deferring());
  // Without this check the test could compare two direct traces and pass without having tried the
  // deferred path.
  ASSERT_TRUE(deferred.LabelsPending);
  if (checkAreaTests)
    for (std::uint32_t seg = 0; seg < deferred.SegmentCount; ++seg)
      for (const std::uint32_t limit : {0u, 1u, 3u, 20u, 60u}) {
        // Each question gets a fresh copy that is still pending, so no answer can rest on work
        // done for an earlier one.
        Segmenter pending = deferred;
        // The limit itself is not above: an area of 20 gives false for limit 20 and true for limit
        // 3.
        EXPECT_EQ(SegmentAreaAbove(pending, seg, limit), direct.SegmentArea[seg] > limit) << seg << " " << limit;
      }
  EnsureLabels(deferred);
  EXPECT_FALSE(deferred.LabelsPending);
  ExpectSameLabels(deferred, direct);
}

TEST_F(DeferredLabels, FinishedOnDemandTheyEqualADirectTraceOnRandomClassMaps) {
  // The sizes include a single pixel and an image one pixel wide, where every pixel lies on the
  // border.
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 1, 2}, {1, 30, 2}, {13, 11, 2}, {40, 25, 3}, {64, 9, 2}, {30, 30, 2}};
  // Raised after each map, so the maps use the fixed seeds 41 to 46 and a failure can be repeated.
  unsigned seed = 41;
  for (const auto& m : maps)
    ExpectDeferredEqualsDirect(ClassImage(m.W, m.H, RandomClasses(m.W * m.H, m.Classes, seed++)), true);
}

TEST_F(DeferredLabels, FinishedOnDemandTheyEqualADirectTraceOnPhotographs) {
  for (const char* name : {"astronaut.bmp", "chelsea.bmp", "coffee.bmp"}) {
    const GreyImage photo = ReadGreyBmp(TestDataPath(name));
    ASSERT_GT(photo.Width, 0u) << name;
    // The area tests are left out here: they copy the whole Segmenter five times per segment,
    // which is costly on a photograph.
    for (const float fraction : {0.3f, 0.55f})
      ExpectDeferredEqualsDirect(ClassImage(photo.Width, photo.Height, ThresholdClasses(photo, fraction)), false);
  }
}

// An opened photograph dragged to `position`, and the same segmentation traced directly.
struct DraggedPhoto {
  ClosingDoc Doc;
  Segmenter Direct;
  // EXPECT is used because googletest's fatal ASSERT macros cannot be used in a constructor.
  // CurrentDocument must be set before the two panel calls, which receive no document and work on
  // the current one.
  explicit DraggedPhoto(int position) {
    EXPECT_TRUE(OpenDocumentFile(Doc, TestDataPath("coffee.bmp")));
    CurrentDocument = &Doc;
    ChooseSegmentMethod(MethodThreshold);
    TrackbarDragged(position);
    // The reference starts as a copy of the dragged state, but its classes are computed anew from
    // the fraction the drag left in the settings, and it is traced without deferring.
    Direct = Doc.Seg;
    ThresholdLabels(Direct, AppSettings().ThresholdFraction);
    TraceSegmentation(Direct, CurrentAnalysisOptions());
  }
};

TEST_F(DeferredLabels, TheMouseReadOutDuringADragNamesTheTracedSegment) {
  DraggedPhoto photo(60);
  Segmenter& s = photo.Doc.Seg;
  ASSERT_TRUE(s.LabelsPending) << "the drag left its labels for later";
  AppSettings().MouseMode = MouseModeKind::Info;
  ViewState v;
  ResetViewState(v, s.Width, s.Height);
  // The window is twice the image size, so display positions and image pixels differ. That is why
  // the expected segment is looked up through PickedPixel and not through the mouse position.
  ComputeLayout(v, s.Width, s.Height, 2 * int(s.Width), 2 * int(s.Height));
  v.LeftHeld = true;
  const int w = v.DisplayWidth, h = v.DisplayHeight;
  for (const auto& at : {std::pair{w / 7, h / 5}, std::pair{w / 2, h / 3}, std::pair{w - w / 9, h - h / 8}}) {
    HandleMouse(v, s, at.first, at.second);
    ASSERT_LT(s.PickedPixel, s.PixelCount);
    EXPECT_EQ(s.CurrentSegment, LabelAt(photo.Direct, s.PickedPixel)) << at.first << "," << at.second;
  }
  // One read-out finishes the labels of the whole image, not just the one under the mouse.
  ExpectSameLabels(s, photo.Direct);
}

TEST_F(DeferredLabels, ARenderThatPaintsSegmentsDuringADragUsesTheTracedOnes) {
  // Label colours read the pixel groups; the highlight's corner markers the current area.
  AppSettings().SelectedInsideStyle = InsideStyle::Label;
  DraggedPhoto photo(40);
  Segmenter& s = photo.Doc.Seg;
  EXPECT_FALSE(s.LabelsPending) << "painting by segment needed the labels";
  ExpectSameLabels(s, photo.Direct);
  // Copies whole rows with their padding. The render below runs with the labels already finished
  // and must reproduce the bytes the drag painted.
  const std::vector<std::uint8_t> shown(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
  RenderDisplay(s, RenderOptions{InsideStyle::Label, ContourStyle::Red, InsideStyle::Original, ContourStyle::Blue,
                                 ContourStyle::Green, true, true});
  EXPECT_EQ(std::vector<std::uint8_t>(s.DisplayBuffer, s.DisplayBuffer + shown.size()), shown);
}

TEST_F(DeferredLabels, StagesExpectTheLabelsThatTheOperationsFinish) {
  DraggedPhoto photo(50);
  Segmenter& s = photo.Doc.Seg;
  ASSERT_TRUE(s.LabelsPending);
  // Checked where assertions are on (the sanitizer build); elsewhere the stage just runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With assertions on, the stage dies in a child process and s here stays pending. With
  // assertions off, it simply runs in this process, so it is run again below once the labels are
  // finished.
  EXPECT_DEBUG_DEATH(MarkBorderSegments(s), "finishes the labels");
  EnsureLabels(s);
  MarkBorderSegments(s);
  MarkBorderSegments(photo.Direct);
  EXPECT_EQ(s.TouchesBorder, photo.Direct.TouchesBorder);
  ExpectSameLabels(s, photo.Direct);
}

}  // namespace

namespace {

// Row bands on several threads against one thread: the grid of random planes tall enough to
// split (and a short one that does not), and a photograph's whole drag preview.
TEST_F(DeferredLabels, ThreadedGridEqualsTheSingleThreadedOne) {
  std::mt19937 random(5);
  const struct {
    std::uint32_t W, H;
  } sizes[] = {{7, 9}, {17, 300}, {64, 513}, {129, 260}};
  for (const auto& size : sizes) {
    Segmenter s;
    // BuildThresholdCrackGrid is called on a bare Segmenter that holds just its size and decision
    // plane.
    s.Width = size.W, s.Height = size.H, s.PixelCount = size.W * size.H;
    s.DecisionPlane.resize(s.PixelCount);
    // The values are 0, 0.25, 0.5, 0.75 and 1, so many pixels lie exactly on the threshold 0.5 and
    // the tie has to fall the same way in every band.
    for (float& v : s.DecisionPlane) v = float(random() % 5) * 0.25f;
    Segmenter one = s;
    BuildThresholdCrackGrid(one, 0.5f, 1);
    // 300, 513 and 260 rows do not divide evenly by 7, so bands of unequal height are covered as
    // well.
    for (const int threads : {2, 3, 4, 7}) {
      Segmenter many = s;
      BuildThresholdCrackGrid(many, 0.5f, threads);
      EXPECT_EQ(many.CrackGrid, one.CrackGrid) << size.W << "x" << size.H << " on " << threads;
    }
  }
}

TEST_F(DeferredLabels, ThreadedDragPreviewEqualsTheSingleThreadedOne) {
  for (const char* name : {"astronaut.bmp", "chelsea.bmp", "coffee.bmp"}) {
    std::vector<std::uint8_t> shown[2];
    std::vector<std::uint32_t> contours[2];
    for (const int threads : {1, 4}) {
      // Set before the document is opened, so loading, choosing the method and dragging all run
      // with this count.
      AppSettings().Threads = threads;
      ClosingDoc doc;
      ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(name)));
      CurrentDocument = &doc;
      ChooseSegmentMethod(MethodThreshold);
      TrackbarDragged(55);
      const Segmenter& s = doc.Seg;
      // The comparison is used as an index: the run with 1 thread goes to slot 0, the run with 4
      // to slot 1.
      shown[threads > 1].assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
      // The last start marks the end of the last contour; anything the vertex array holds beyond
      // it is not compared.
      contours[threads > 1].assign(s.OuterContourVertices.begin(), s.OuterContourVertices.begin() + s.OuterContourStart.back());
    }
    EXPECT_EQ(shown[1], shown[0]) << name;
    EXPECT_EQ(contours[1], contours[0]) << name;
  }
}

// Outlines in two colours over the image after a release: the bands that copy and outline
// rows on their own must leave the bytes one thread leaves, overlaps included.
TEST_F(DeferredLabels, ThreadedRenderOfAMixedSelectionEqualsTheSingleThreadedOne) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("chelsea.bmp")));
  CurrentDocument = &doc;
  ChooseSegmentMethod(MethodThreshold);
  TrackbarReleased(55);
  Segmenter& s = doc.Seg;
  // More than two segments guarantee both outline colours: 0 and 2 are selected below, 1 is not.
  ASSERT_GT(s.SegmentCount, 2u);
  s.Selected.assign(s.SegmentCount, 0);
  for (std::uint32_t i = 0; i < s.SegmentCount; i += 2) s.Selected[i] = 1;
  s.CurrentSegment = 1;
  std::vector<std::uint8_t> shown[2];
  for (const int threads : {1, 4}) {
    RenderOptions options;
    options.SelectedContour = ContourStyle::Red;
    options.RejectedContour = ContourStyle::Blue;
    options.Threads = threads;
    // Both runs start from the same filler. A row that the threaded render missed would keep its
    // 7s and show as a difference, instead of being hidden by the picture left from the run
    // before.
    std::fill(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height, std::uint8_t{7});
    RenderDisplay(s, options);
    shown[threads > 1].assign(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height);
  }
  EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(DeferredLabels, TheThreadSettingAndTheVariableChooseTheThreadCount) {
  AppSettings().Threads = 3;
  EXPECT_EQ(WorkerThreads(), 3);
  // 0 hands the choice to the environment variable; the 3 above was used as it stood.
  AppSettings().Threads = 0;
  const char* before = std::getenv("TILVAX_THREADS");
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string saved = before ? before : "";
  setenv("TILVAX_THREADS", "1", 1);
  EXPECT_EQ(WorkerThreads(), 1);
  // Text that is not a number is no error: the count falls back to a value from 1 to 4.
  setenv("TILVAX_THREADS", "two", 1);
  EXPECT_GE(WorkerThreads(), 1);
  EXPECT_LE(WorkerThreads(), 4);
  // A null pointer means the variable was not set, so it is removed again and not left as an empty
  // string.
  if (before) setenv("TILVAX_THREADS", saved.c_str(), 1);
  else unsetenv("TILVAX_THREADS");
}

}  // namespace
