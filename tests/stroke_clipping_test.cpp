// Strokes that leave the image: only the part over the image is walked, and it gives the
// samples a walk of the whole line gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/segments_along_line.h"
#include "tests/child_cli.h"

namespace {

// A 7 x 5 image in which every pixel is a segment of its own, so every sample shows.
Segmenter EveryPixelASegment() {
  Segmenter s;
  s.Width = 7, s.Height = 5, s.PixelCount = 35;
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.LabelMap.push_back(p);
  return s;
}

// The walk over every position of the line, as the stroke rule states it.
std::vector<std::uint32_t> WalkEveryPosition(const Segmenter& s, int x0, int y0, int x1, int y1) {
  std::vector<std::uint32_t> out;
  const auto sample = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= s.Width || y >= s.Height) return;
    const std::uint32_t label = s.LabelMap[std::size_t(x + std::int64_t(s.Width) * y)];
    if (out.empty() || out.back() != label) out.push_back(label);
  };
  const double dx = double(x0) - double(x1), dy = double(y0) - double(y1);
  if (std::fabs(dy) < std::fabs(dx)) {
    const int lo = std::min(x0, x1), hi = std::max(x0, x1);
    const double ya = x0 < x1 ? y0 : y1;
    for (std::int64_t x = lo; x <= hi; ++x) sample(x, std::int64_t(std::trunc(ya + dy / dx * double(x - lo))));
  } else {
    const int lo = std::min(y0, y1), hi = std::max(y0, y1);
    const double xa = y0 < y1 ? x0 : x1;
    for (std::int64_t y = lo; y <= hi; ++y) sample(std::int64_t(std::trunc(xa + dx / dy * double(y - lo))), y);
  }
  return out;
}

TEST(StrokeClipping, ALineLeavingTheImageGivesTheSamplesOfTheWholeWalk) {
  const Segmenter s = EveryPixelASegment();
  const struct {
    int X0, Y0, X1, Y1;
  } lines[] = {
      {-20, 2, 30, 3},  {30, 3, -20, 2},  {-3, -9, 9, 14},  {9, 14, -3, -9},  {-40, 40, 40, -40},
      {3, -50, 4, 60},  {-50, -50, 50, 50}, {-10, 7, 20, -2}, {6, -1, -1, 6},  {-5, 4, 3, 4},
      {2, -30, 2, 30},  {-100, 5, 100, 4}, {0, 0, 6, 4},     {7, 5, 20, 9},   {-9, -3, -1, -1},
      {-7, 12, 14, -9}, {100, 1, -100, 2},
  };
  for (const auto& l : lines)
    EXPECT_EQ(SegmentsAlongLine(s, l.X0, l.Y0, l.X1, l.Y1), WalkEveryPosition(s, l.X0, l.Y0, l.X1, l.Y1))
        << l.X0 << "," << l.Y0 << " to " << l.X1 << "," << l.Y1;
}

TEST(StrokeClipping, AStrokeFromFarOutsideCrossesTheDiagonalOnly) {
  const Segmenter s = EveryPixelASegment();
  // y = x exactly: the samples over the image are (0,0) ... (4,4).
  const std::vector<std::uint32_t> diagonal = {0, 8, 16, 24, 32};
  EXPECT_EQ(SegmentsAlongLine(s, -1000000000, -1000000000, 1000000000, 1000000000), diagonal);
  EXPECT_EQ(SegmentsAlongLine(s, 1000000000, 1000000000, -1000000000, -1000000000), diagonal);
  EXPECT_TRUE(SegmentsAlongLine(s, -1000000000, 6, 1000000000, 6).empty()) << "a line above the image";
}

// The walk once went through every position of such a stroke, seconds per point: with a few
// seconds of processor time the command would be ended long before its answer.
TEST(StrokeClipping, TheCommandLineMergesAStrokeFromFarOutsideAtOnce) {
  ChildLimits fiveSeconds;
  fiveSeconds.CpuSeconds = 5;
  const ChildRun run = RunLimitedCli({"segment", TestDataPath("coffee.bmp"), "--fraction", "0.4", "--merge",
                                      "-1000000000,-1000000000/1000000000,1000000000/-1000000000,1000000000"},
                                     fiveSeconds);
  EXPECT_EQ(run.Signal, 0) << "ended by signal " << run.Signal;
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("segments "), std::string::npos) << run.Out;
}

}  // namespace
