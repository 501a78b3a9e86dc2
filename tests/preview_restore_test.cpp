// A drag preview that finds the display as the preview before it left it puts back only the
// pixels that one painted: after every step the display holds the bytes a full copy and
// repaint would leave, also when something else drew in between, on one thread and in bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "codegen/code_marks.h"
#include "display/render.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

class PreviewRestore : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

std::vector<std::uint8_t> Shown(const Segmenter& s) {
  return {s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height};
}

// The preview of the segmentation s holds, drawn from scratch: the image copied, then painted.
std::vector<std::uint8_t> DrawnAfresh(Segmenter& s) {
  const std::vector<std::uint8_t> kept = Shown(s);
  const std::uint32_t current = s.CurrentSegment;
  ForgetDrawnPreview(s);
  std::fill(s.DisplayBuffer, s.DisplayBuffer + kept.size(), std::uint8_t{0x5A});
  RenderOptions options = CurrentAnalysisOptions().Render;
  options.Preview = true;
  RenderDisplay(s, options);
  std::vector<std::uint8_t> fresh = Shown(s);
  std::copy(kept.begin(), kept.end(), s.DisplayBuffer);
  s.CurrentSegment = current;
  return fresh;
}

// What may happen between two drag steps, each drawing into the display.
struct Between {
  const char* Name;
  std::function<void(Segmenter&)> Draw;
};

const Between Interruptions[] = {
    {"nothing", [](Segmenter&) {}},
    {"a disc", [](Segmenter& s) { PaintDisc(s, s.Width / 2, s.Height / 2, 40, 255, 255, 255); }},
    {"a code mark", [](Segmenter& s) { DrawCircleMarks(s, CircleArea{{std::int64_t(s.Width / 3), std::int64_t(s.Height / 3)}, 5}); }},
    {"a contour", [](Segmenter& s) { PaintContour(s, 0, ContourStyle::White); }},
    {"the image alone", [](Segmenter& s) { FillDisplayFromImage(s); }},
    {"a filled render", [](Segmenter& s) {
       RenderOptions o;
       o.SelectedInside = o.RejectedInside = InsideStyle::Label;
       o.AllSelected = true;
       EnsureLabels(s);
       RenderDisplay(s, o);
     }},
    {"a release", [](Segmenter&) { TrackbarReleased(35); }},
    {"other bands", [](Segmenter&) { AppSettings().Threads = AppSettings().Threads % 3 + 2; }},
};

// Drag steps at `positions` on the current document, each compared with a fresh drawing, and
// each interruption between two of them.
void ExpectStepsDrawnAsAfresh(CTilvaxDoc& doc, const std::string& what) {
  Segmenter& s = doc.Seg;
  const int threads = AppSettings().Threads;
  for (const Between& between : Interruptions) {
    SCOPED_TRACE(what + ", " + between.Name + " between the steps");
    AppSettings().Threads = threads;
    int step = 0;
    for (const int position : {30, 30, 62, 15, 15, 48}) {
      TrackbarDragged(position);
      ASSERT_GT(s.SegmentCount, 1u);
      EXPECT_EQ(Shown(s), DrawnAfresh(s)) << "step " << step << " at " << position;
      if (step++ == 2) between.Draw(s);
    }
  }
}

TEST_F(PreviewRestore, DragStepsOnPhotographsShowWhatAFreshDrawingShows) {
  AppSettings().Threads = 1;
  for (const char* name : {"astronaut.bmp", "coffee.bmp"}) {
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(name)));
    ChooseSegmentMethod(MethodThreshold);
    ExpectStepsDrawnAsAfresh(doc, name);
  }
}

TEST_F(PreviewRestore, DragStepsInBandsShowWhatAFreshDrawingShows) {
  // Large enough for the render's bands of rows.
  const GreyImage photo = Resample(ReadGreyBmp(TestDataPath("chelsea.bmp")), 1800, 1200);
  ASSERT_EQ(photo.Width, 1800u);
  for (const int threads : {2, 3, 7}) {
    AppSettings().Threads = threads;
    TestImage image(photo.Width, photo.Height, [&](std::uint32_t x, std::uint32_t y) {
      return std::uint8_t(std::clamp(std::lround(photo.Grey[x + std::size_t{photo.Width} * y]), 0l, 255l));
    });
    ChooseSegmentMethod(MethodThreshold);
    ExpectStepsDrawnAsAfresh(image.Doc, std::to_string(threads) + " threads");
  }
}

TEST_F(PreviewRestore, ANewImageIsDrawnWhole) {
  // Two pictures of one size in one document: the second's first preview copies all of it.
  CurrentDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("astronaut.bmp")));
  ChooseSegmentMethod(MethodThreshold);
  TrackbarDragged(40);
  const std::string other = TempPath("preview_restore_other.bmp");
  ASSERT_TRUE(WriteColourBmp(other, doc.Seg.Width, doc.Seg.Height, CoordinateColour));
  ASSERT_TRUE(OpenDocumentFile(doc, other));
  ChooseSegmentMethod(MethodThreshold);
  TrackbarDragged(40);
  EXPECT_EQ(Shown(doc.Seg), DrawnAfresh(doc.Seg));
}

}  // namespace
