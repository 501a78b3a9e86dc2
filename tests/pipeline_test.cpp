/*
 * Runs the segmentation pipeline through the calls the user interface makes: method and slider
 * radios, trackbar drags and releases, the passes box, reload and keys. Small synthetic images
 * have segment counts that can be worked out by hand. A test puts an image in place, changes the
 * shared settings or calls an operation, then reads the document's segmenter and the notices
 * collected by the recording shell. A trackbar gesture is one or more drags followed by a release,
 * and the drag only previews what the release completes.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "document/bmp_writer.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"
#include "operations/mouse_modes.h"
#include "operations/pipeline.h"
#include "operations/segment_panels.h"
#include "operations/session.h"
#include "operations/trackbar.h"
#include "operations/transform_commands.h"
#include "segment/methods.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Googletest builds a new fixture for each test, so the shell's record starts empty. Tests set its
// OpenPanels to say which panels count as open, and clear a list before the action whose notices
// they want to see alone.
class Pipeline : public ::testing::Test {
 protected:
  RecordingShell Shell;
};

// Left half dark, right half bright, a bright dot in the dark half.
std::uint8_t HalvesWithDot(std::uint32_t x, std::uint32_t y) {
  // The dot must be tested first because column 2 also lies in the dark half. Its 200 stays below
  // the 220 of the bright half, so it does not move the maximum.
  if (x == 2 && y == 2) return 200;
  return x < 8 ? 20 : 220;
}

TEST_F(Pipeline, ThresholdAtTheEndsOfTheTrackbar) {
  TestImage img(16, 8, HalvesWithDot);
  Segmenter& s = img.Doc.Seg;
  ChooseSegmentMethod(MethodThreshold);  // builds the decision plane: its own range
  ASSERT_FLOAT_EQ(s.DecisionMin, 20.0f);
  ASSERT_FLOAT_EQ(s.DecisionMax, 220.0f);

  // Fraction 0 puts the level at the minimum, 20. The dot and the bright half lie above it but do
  // not touch, so together with the dark half they make three segments.
  AppSettings().ThresholdFraction = 0;
  SegmentCurrentDocument();
  EXPECT_EQ(s.SegmentCount, 3u) << "dark half, its dot and the bright half";

  // Fraction 1 puts the level at 220. The comparison is strict, so even the bright half falls into
  // the lower class and the whole image is one segment.
  AppSettings().ThresholdFraction = 1;
  SegmentCurrentDocument();
  EXPECT_EQ(s.SegmentCount, 1u) << "nothing lies above the maximum";
  EXPECT_EQ(s.CurrentSegment, 0u);
}

// The window's busy indication relies on one Begin and one End around each segmentation, with
// steps between them, the nested full analysis included.
TEST_F(Pipeline, EverySegmentationReportsItsCourse) {
  TestImage img(16, 8, HalvesWithDot);
  for (const bool preview : {false, true}) {
    AppSettings().DragPreview = preview;
    Shell.Phases.clear();
    SegmentCurrentDocument();
    ASSERT_GE(Shell.Phases.size(), 3u) << preview;
    EXPECT_EQ(Shell.Phases.front(), AnalysisPhase::Begin) << preview;
    EXPECT_EQ(Shell.Phases.back(), AnalysisPhase::End) << preview;
    // Begin raises the depth and End lowers it, so a nested analysis goes to 2 and back. The depth
    // may not drop below 0 and must finish at 0, which catches an End without its Begin as well as
    // a missing End.
    int depth = 0, steps = 0;
    for (const AnalysisPhase phase : Shell.Phases) {
      depth += phase == AnalysisPhase::Begin ? 1 : phase == AnalysisPhase::End ? -1 : 0;
      steps += phase == AnalysisPhase::Step;
      EXPECT_GE(depth, 0) << preview;
      if (phase == AnalysisPhase::Step) {
        EXPECT_GT(depth, 0) << "a step outside any analysis";
      }
    }
    EXPECT_EQ(depth, 0) << preview;
    EXPECT_GE(steps, preview ? 1 : 5) << preview;
  }
}

// An analysis no panel asked for (a batch worker's, the command line's) touches its document
// alone: the open panels are neither refreshed nor regenerated.
TEST_F(Pipeline, AnAnalysisThePanelsDoNotFollowLeavesThemAlone) {
  TestImage img(16, 8, HalvesWithDot);
  Shell.OpenPanels = {PanelKind::HtmlSvgCode, PanelKind::Inspect};
  for (const bool follow : {false, true}) {
    // Refreshes left from setting up the image or from the previous pass would be taken for this
    // run's.
    Shell.Refreshes.clear();
    AnalysisOptions options = CurrentAnalysisOptions();
    options.PanelsFollow = follow;
    RunSegmentation(img.Doc, options);
    EXPECT_EQ(img.Doc.Seg.SegmentCount, 3u) << follow;
    EXPECT_EQ(!Shell.Refreshes.empty(), follow) << follow;
  }
}

// Reload restores, measures afresh and segments: once, whether or not a transform is undone.
TEST_F(Pipeline, ReloadSegmentsOnce) {
  const std::string path = TempPath("reload_once.bmp");
  // A row of 12 pixels takes 36 bytes, a multiple of 4, so packed rows and padded BMP rows are the
  // same here. One row of 200 beside five rows of 30 gives the two segments expected below.
  std::vector<std::uint8_t> rows(3 * 12 * 6, 30);
  std::fill(rows.begin(), rows.begin() + 3 * 12, 200);
  ASSERT_TRUE(WriteBmp24(path, rows.data(), 12, 6));
  for (const bool cropped : {false, true}) {
    CurrentDoc doc;
    ASSERT_TRUE(OpenDocumentFile(doc, path));
    if (cropped) {
      ASSERT_TRUE(CropImage(doc.Seg, {2, 1, 6, 4}));
    }
    Shell.Phases.clear();
    ASSERT_TRUE(ReloadDocument(doc));
    int depth = 0, segmentations = 0;
    for (const AnalysisPhase phase : Shell.Phases) {
      // The Begin is counted before the depth is updated, so that only an outermost one, at depth
      // 0, counts as a segmentation. With the two lines swapped the depth would already be 1 and
      // the count would stay 0.
      segmentations += phase == AnalysisPhase::Begin && depth == 0;
      depth += phase == AnalysisPhase::Begin ? 1 : phase == AnalysisPhase::End ? -1 : 0;
    }
    EXPECT_EQ(segmentations, 1) << "cropped " << cropped;
    EXPECT_EQ(doc.Seg.Width, 12u) << "cropped " << cropped;
    EXPECT_EQ(doc.Seg.SegmentCount, 2u) << "cropped " << cropped;
  }
}

TEST_F(Pipeline, ThresholdClassesAreStrictlyAboveTheLevel) {
  TestImage img(4, 1, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x * 10); });
  Segmenter& s = img.Doc.Seg;
  // Plane and range are set by hand, so the level is 0 + 30 / 3 = 10. The pixel that holds exactly
  // 10 must stay in class 0, and the labels start at 7 so that one left unwritten shows up.
  s.DecisionPlane = {0, 10, 20, 30};
  s.DecisionMin = 0, s.DecisionMax = 30;
  s.LabelMap.assign(4, 7);
  AppSettings().ThresholdFraction = 1.0f / 3.0f;
  ThresholdLabels(s, AppSettings().ThresholdFraction);
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{0, 0, 1, 1}));
}

TEST_F(Pipeline, DragPreviewOnlyTracesAndRenders) {
  TestImage img(16, 8, HalvesWithDot);
  Segmenter& s = img.Doc.Seg;
  ChooseSegmentMethod(MethodThreshold);
  ASSERT_EQ(s.Features.size(), s.SegmentCount);
  const std::size_t featuresBefore = s.Features.size();
  // Position 100 means fraction 1, hence one segment. Until the release, Features still holds the
  // three entries of the last full analysis, so during a drag its size need not match
  // SegmentCount.
  TrackbarDragged(100);
  EXPECT_EQ(s.SegmentCount, 1u);
  EXPECT_EQ(s.Features.size(), featuresBefore) << "features wait for the release";
  TrackbarReleased(100);
  EXPECT_FALSE(AppSettings().DragPreview);
  EXPECT_EQ(s.Features.size(), 1u);
}

TEST_F(Pipeline, PreBlurSigmaFollowsTheFourthRootOfThePixelCount) {
  // The expected values fit (pixels - 1)^(fraction / 4) - 1. With 257 pixels the fourth root of
  // 256 is 4, which gives 4^0 - 1 = 0, 4^0.5 - 1 = 1 and 4^1 - 1 = 3.
  EXPECT_FLOAT_EQ(PreBlurSigma(257, 0.0f), 0.0f);
  EXPECT_NEAR(PreBlurSigma(257, 0.5f), 1.0f, 1e-5);
  EXPECT_NEAR(PreBlurSigma(257, 1.0f), 3.0f, 1e-5);

  TestImage img(257, 1, [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x); });
  AppSettings().SliderMode = SliderPreBlurring;
  ApplyTrackbar(100);
  EXPECT_NEAR(AppSettings().BlurSigma, 3.0f, 1e-5);
  EXPECT_GT(Shell.Repaints, 0) << "with the Segment panel closed only the views redraw";
}

TEST_F(Pipeline, WatershedEditBoxKeepsTheNumberModulo256) {
  struct Case { const char* Text; int Passes; };
  // 300 leaves 300 - 256 = 44. Reading stops at the first character that is no digit, so a second
  // line is ignored, and empty text counts as 0. For 99999999999 the true remainder is 255, since
  // 10^11 is a multiple of 256; a number held at the largest 32-bit value has the same low byte.
  for (const Case c : {Case{"300", 44}, Case{"1", 1}, Case{"12abc", 12}, Case{"", 0}, Case{"7\r\n9", 7},
                       Case{"256", 0}, Case{"99999999999", 255}}) {
    EXPECT_EQ(ParseWatershedPasses(c.Text), c.Passes) << '"' << c.Text << '"';
  }
  WatershedPassesEdited("300");
  EXPECT_EQ(AppSettings().WatershedPasses, 44);
}

TEST_F(Pipeline, SliderThresholdRadioSwitchesTheMethodBack) {
  TestImage img(16, 8, HalvesWithDot);
  Shell.OpenPanels = {PanelKind::Segment, PanelKind::SliderAction};
  ChooseSegmentMethod(MethodWatershed);
  EXPECT_EQ(AppSettings().SliderMode, SliderPreBlurring);
  // Choosing the watershed may have refreshed panels too; after clearing, front() is the first
  // refresh caused by the slider radio.
  Shell.Refreshes.clear();
  ChooseSliderMode(SliderThreshold);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold);
  EXPECT_EQ(Shell.TrackbarPosition, 30);
  EXPECT_FLOAT_EQ(AppSettings().ThresholdFraction, 0.3f);
  ASSERT_FALSE(Shell.Refreshes.empty());
  EXPECT_EQ(Shell.Refreshes.front(), PanelKind::Segment) << "the Segment panel shows the new method";
}

// Three vertical bands of grey 0, 100 and 110: the two similar bands are the cheapest pair.
std::uint8_t ThreeBands(std::uint32_t x, std::uint32_t) { return x < 4 ? 0 : x < 8 ? 100 : 110; }

TEST_F(Pipeline, GrowMergesTheCheapestNeighboursAndLeavesTheMethodAlone) {
  TestImage img(12, 4, ThreeBands);
  Segmenter& s = img.Doc.Seg;
  s.LabelMap.resize(s.PixelCount);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = (p % 12) / 4;  // one class per band
  Analyse(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 3u);
  AppSettings().SliderMode = SliderGrow;

  // The level now sits at the smallest merge cost, and a pair merges only when its cost is
  // strictly below the level.
  TrackbarDragged(0);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold) << "the drag hands its classes to the tracer itself";
  EXPECT_EQ(s.SegmentCount, 3u) << "no cost lies below the smallest";

  // The level is now the largest cost, that of the pair 0 and 100. Only the pair 100 and 110 lies
  // below it. Pixels 0, 4 and 8 are the first of each band in the bottom row.
  TrackbarDragged(100);
  EXPECT_EQ(s.SegmentCount, 2u) << "every pair but the most expensive merges";
  EXPECT_EQ(s.LabelMap[4], s.LabelMap[8]);
  EXPECT_NE(s.LabelMap[0], s.LabelMap[4]);

  // The release ends the drag and returns the thumb to 0 but keeps the merged segments, so the
  // next drag would grow from these two.
  TrackbarReleased(100);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold);
  EXPECT_EQ(Shell.TrackbarPosition, 0);
  EXPECT_FALSE(GrowDrag().Active);
  EXPECT_EQ(s.SegmentCount, 2u);
}

// Starts a Grow drag on the three bands (one class per band, so three segments).
void StartGrowDragOnBands(Segmenter& s) {
  s.LabelMap.resize(s.PixelCount);
  // For a width of 6 the columns 0-1, 2-3 and 4-5 get classes 0, 1 and 2; for 12 the classes
  // coincide with the grey bands. A failing ASSERT below leaves only this helper, not the test
  // that called it.
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap[p] = (p % s.Width) * 3 / s.Width;
  Analyse(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 3u);
  AppSettings().SliderMode = SliderGrow;
  TrackbarDragged(50);
  ASSERT_TRUE(GrowDrag().Active);
}

TEST_F(Pipeline, GrowDragOnADocumentThatIsNoLongerCurrentEnds) {
  auto first = std::make_unique<TestImage>(6, 2, ThreeBands);
  StartGrowDragOnBands(first->Doc.Seg);

  // Another, larger document becomes current while the thumb is held: the drag goes on there.
  TestImage other(12, 4, ThreeBands);
  Segmenter& s = other.Doc.Seg;
  StartGrowDragOnBands(s);
  TrackbarDragged(100);
  EXPECT_EQ(s.SegmentCount, 2u) << "the new document grows from its own segments";
  TrackbarReleased(100);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold);
  EXPECT_FALSE(GrowDrag().Active);
  EXPECT_EQ(Shell.TrackbarPosition, 0);
  // A label taken over from the first document's drag could point past this document's segments.
  for (std::uint32_t label : s.LabelMap) ASSERT_LT(label, s.SegmentCount);
}

TEST_F(Pipeline, GrowDragWhoseDocumentOrImageWentAwayEndsAtTheRelease) {
  struct Case {
    const char* What;
    std::function<void(std::unique_ptr<TestImage>&)> Change;
  };
  const Case cases[] = {
      {"document closed", [](std::unique_ptr<TestImage>& img) { img.reset(); }},
      {"larger image loaded into the document",
       [](std::unique_ptr<TestImage>& img) {
         Segmenter& s = img->Doc.Seg;
         // The display buffer is a plain pointer into these rows, so they are static to outlive
         // the lambda.
         static std::vector<std::uint8_t> rows(3 * 300 * 300, 90);
         ReleaseArrays(s);  // as every accepted load does
         s.DisplayBuffer = rows.data();
         s.Width = s.Height = 300;  // more than 65536 pixels: not segmented at once
         MakePackedImage(s);
         AttachImage(s, CurrentAnalysisOptions());
       }},
      {"image of the same size segmented during the drag",
       [](std::unique_ptr<TestImage>& img) {
         // Size and pixel count match those at the start of the drag, so they cannot reveal that
         // its segments have been replaced.
         Segmenter& s = img->Doc.Seg;
         ReleaseArrays(s);
         AttachImage(s, CurrentAnalysisOptions());
         SegmentCurrentDocument();
       }},
  };
  for (const Case& c : cases) {
    // The previous case left the slider in Grow mode.
    ResetSettings();
    auto img = std::make_unique<TestImage>(12, 4, ThreeBands);
    StartGrowDragOnBands(img->Doc.Seg);
    c.Change(img);
    TrackbarDragged(100);
    TrackbarReleased(100);
    EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold) << c.What;
    EXPECT_FALSE(GrowDrag().Active) << c.What;
    if (img) {
      const Segmenter& s = img->Doc.Seg;
      // An image not yet segmented has a count of 0; its labels may then only be 0, which the
      // lower limit of 1 allows.
      for (std::uint32_t label : s.LabelMap) ASSERT_LT(label, std::max(s.SegmentCount, 1u)) << c.What;
    }
  }
}

TEST_F(Pipeline, GrowOnOneSegmentStartsNoDrag) {
  TestImage img(4, 4, [](std::uint32_t, std::uint32_t) { return std::uint8_t(50); });
  SegmentCurrentDocument();
  ASSERT_EQ(img.Doc.Seg.SegmentCount, 1u);
  AppSettings().SliderMode = SliderGrow;
  // A single segment has no neighbour to merge with, so there is no cost to place a level among.
  TrackbarDragged(50);
  EXPECT_FALSE(GrowDrag().Active);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodThreshold);
  TrackbarReleased(50);
}

// A camera frame replaces the pixels and releases every analysis array, then re-traces
// without rebuilding the planes; the methods that use the planes as they find them must
// still segment the frame, not an image without planes.
TEST_F(Pipeline, MethodsThatReuseThePlanesStillSegmentACameraFrame) {
  struct Case { const char* What; int Method; bool Pixels; };
  for (const Case c : {Case{"Edge Dif", MethodEdgeDif, true}, Case{"Binarize, Pixels off", MethodBinarize, false}}) {
    ResetSettings();
    TestImage img(16, 8, HalvesWithDot);
    Segmenter& s = img.Doc.Seg;
    AppSettings().PixelsMode = c.Pixels;
    AppSettings().ThresholdFraction = 0.5f;
    ChooseSegmentMethod(c.Method);
    const std::uint32_t count = s.SegmentCount;
    ASSERT_GT(count, 1u) << c.What;
    ReleaseArrays(s);  // the same pixels arrive as a new frame
    Retrace(img.Doc, CurrentAnalysisOptions());
    EXPECT_EQ(s.SegmentCount, count) << c.What;
  }
}

TEST_F(Pipeline, NoDocumentOnlyStoresSettings) {
  ChooseSegmentMethod(MethodBinarize);
  WatershedPassesEdited("5");
  TrackbarReleased(40);
  EXPECT_EQ(AppSettings().SegmentMethod, MethodBinarize);
  EXPECT_EQ(AppSettings().WatershedPasses, 5);
  EXPECT_FLOAT_EQ(AppSettings().ThresholdFraction, 0.4f);
}

}  // namespace

namespace {

// Every segmentation the user starts outside the trackbar resets the current segment, so the
// open code panel must show it again: its edits act on the current segment.
TEST_F(Pipeline, SegmentingAgainRefreshesTheOpenCodePanel) {
  TestImage img(16, 8, HalvesWithDot);
  Shell.OpenPanels = {PanelKind::HtmlSvgCode};
  // Each call reports only the refreshes since the one before, because it empties the list after
  // looking.
  const auto refreshedCode = [this] {
    const bool refreshed =
        std::find(Shell.Refreshes.begin(), Shell.Refreshes.end(), PanelKind::HtmlSvgCode) != Shell.Refreshes.end();
    Shell.Refreshes.clear();
    return refreshed;
  };
  ChooseSegmentMethod(MethodLabel);
  EXPECT_TRUE(refreshedCode()) << "a method radio";
  WatershedPassesEdited("2");
  EXPECT_TRUE(refreshedCode()) << "the passes box";
  HandleKey('N');
  EXPECT_TRUE(refreshedCode()) << "the N key";
  Shell.OpenPanels.clear();
  ChooseSegmentMethod(MethodThreshold);
  EXPECT_FALSE(refreshedCode()) << "a closed panel is left alone";
}

}  // namespace
