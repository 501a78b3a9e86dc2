// The traced partition against a breadth-first reference, on photographs and on noise.
#include <gtest/gtest.h>

#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"
#include "tests/trace_reference.h"

namespace {

using trace_reference::CheckOptions;

void TraceAndCheck(Segmenter& s, std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& classes,
                   CheckOptions options) {
  const auto differ = [&](std::uint32_t p, std::uint32_t q) { return classes[p] != classes[q]; };
  const trace_reference::Partition expected =
      trace_reference::Components(w, h, [&](std::uint32_t p, std::uint32_t q) { return !differ(p, q); });
  // Reusing one Segmenter across images of different sizes also checks that nothing stale
  // from the previous trace leaks into the next.
  Segmenter fresh = ClassImage(w, h, classes);
  s.Width = fresh.Width, s.Height = fresh.Height, s.PixelCount = fresh.PixelCount;
  s.LabelMap = classes;
  TraceSegmentation(s, CurrentAnalysisOptions());
  MarkBorderSegments(s);
  trace_reference::ExpectTrace(s, expected, differ, options);
}

TEST(TraceInvariants, PhotographsThresholdedAtTwoLevels) {
  Segmenter s;
  for (const char* name : {"astronaut.bmp", "coffee.bmp", "chelsea.bmp"}) {
    const GreyImage image = ReadGreyBmp(TestDataPath(name));
    ASSERT_GT(image.Width, 0u) << name;
    for (float fraction : {0.3f, 0.6f}) {
      SCOPED_TRACE(::testing::Message() << name << " at " << fraction);
      const std::vector<std::uint32_t> classes = ThresholdClasses(image, fraction);
      TraceAndCheck(s, image.Width, image.Height, classes, {});
      EXPECT_GT(s.SegmentCount, 10u) << "a photograph gives many segments";
      EXPECT_GT(s.InnerContourCount, 2u) << "and segments with holes";
    }
  }
}

TEST(TraceInvariants, RandomNoiseOfSeveralClassCountsAndShapes) {
  struct Case { std::uint32_t W, H, Classes; };
  const Case cases[] = {{23, 17, 2}, {17, 23, 3}, {30, 20, 5}, {1, 40, 2}, {40, 1, 3}, {2, 2, 2}, {31, 9, 2}};
  Segmenter s;
  for (const Case c : cases)
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << ", " << c.Classes << " classes, seed " << seed);
      TraceAndCheck(s, c.W, c.H, RandomClasses(c.W * c.H, c.Classes, seed), {true, true});
    }
}

TEST(TraceInvariants, LargeAndVeryWideNoise) {
  // 40000 columns: a vertex row is longer than a 16-bit step could span.
  Segmenter s;
  TraceAndCheck(s, 700, 500, RandomClasses(700 * 500, 2, 7), {});
  EXPECT_GT(s.SegmentCount, 40000u);
  TraceAndCheck(s, 40000, 3, RandomClasses(40000 * 3, 3, 8), {});
  EXPECT_GT(s.SegmentCount, 30000u);
}

TEST(TraceInvariants, BlobsInsideBlobsFromSmoothedNoise) {
  // Box-filtered noise thresholded at several levels gives nested islands and holes, the
  // cases noise alone rarely produces; parents are checked against a flood fill.
  const std::uint32_t w = 48, h = 40;
  const std::vector<std::uint32_t> noise = RandomClasses(w * h, 100, 11);
  std::vector<std::uint32_t> classes(w * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t sum = 0, n = 0;
      for (std::uint32_t yy = y > 2 ? y - 2 : 0; yy < h && yy <= y + 2; ++yy)
        for (std::uint32_t xx = x > 2 ? x - 2 : 0; xx < w && xx <= x + 2; ++xx) sum += noise[xx + w * yy], ++n;
      classes[x + w * y] = sum / n / 12;  // a few levels
    }
  Segmenter s;
  TraceAndCheck(s, w, h, classes, {true, true});
  std::uint32_t withParent = 0;
  for (std::uint32_t p : s.ParentSegment) withParent += p < s.PixelCount;
  EXPECT_GT(withParent, 0u) << "the fixture has islands";
}

}  // namespace
