#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/session.h"
#include "segment/watershed.h"
#include "tests/test_support.h"

namespace {

struct Bgr { float B, G, R; };

// An image given as a colour per pixel, turned into the channel planes of `measure` by hand.
Segmenter MakeImage(std::uint32_t width, std::uint32_t height, int measure,
                    const std::function<Bgr(std::uint32_t, std::uint32_t)>& colour) {
  AppSettings().DistanceMeasure = measure;
  Segmenter s;
  s.Width = width, s.Height = height, s.PixelCount = width * height;
  const int planes = measure == DistanceRgb ? 3 : measure == DistanceGray ? 1 : 2;
  for (int c = 0; c < planes; ++c) s.Channel[c].resize(s.PixelCount);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Bgr v = colour(x, y);
      const std::uint32_t p = x + width * y;
      if (measure == DistanceRgb) {
        s.Channel[0][p] = v.B, s.Channel[1][p] = v.G, s.Channel[2][p] = v.R;
      } else if (measure == DistanceGray) {
        s.Channel[0][p] = (v.B + v.G + v.R) / 3;
      } else {
        s.Channel[0][p] = (v.B - v.G) * 0.70710678f;
        s.Channel[1][p] = (v.B + v.G) * 0.40824829f - v.R * 0.81649658f;
      }
    }
  }
  return s;
}

// A photograph, read as Open reads it, as an RGB Segmenter.
Segmenter LoadPhotograph(const std::string& name) {
  CurrentDoc doc;
  EXPECT_TRUE(OpenDocumentFile(doc, TestDataPath(name))) << name;
  const Segmenter& photo = doc.Seg;
  return MakeImage(photo.Width, photo.Height, DistanceRgb, [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* px = &photo.PackedImage[3 * (x + std::size_t{photo.Width} * y)];
    return Bgr{float(px[0]), float(px[1]), float(px[2])};
  });
}

std::size_t DistinctClasses(const std::vector<std::uint32_t>& labels) {
  return std::set<std::uint32_t>(labels.begin(), labels.end()).size();
}

// What tracing will make of the classes: the 4-connected regions of equal class.
std::size_t FourConnectedRegions(const std::vector<std::uint32_t>& labels, std::uint32_t width, std::uint32_t height) {
  std::vector<bool> seen(labels.size(), false);
  std::vector<std::uint32_t> stack;
  std::size_t regions = 0;
  for (std::uint32_t start = 0; start < labels.size(); ++start) {
    if (seen[start]) continue;
    ++regions;
    seen[start] = true;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      const std::uint32_t x = p % width, y = p / width;
      const auto visit = [&](bool inside, std::uint32_t q) {
        if (inside && !seen[q] && labels[q] == labels[p]) seen[q] = true, stack.push_back(q);
      };
      visit(x + 1 < width, p + 1);
      visit(x > 0, p - 1);
      visit(y + 1 < height, p + width);
      visit(y > 0, p - width);
    }
  }
  return regions;
}

TEST(WatershedTest, CornerPlaneAveragesThePixelsAroundEachCorner) {
  // Pixels: row 0 = 0, 4; row 1 = 8, 12. Corners hold the mean of the up-to-four pixels
  // around them, the edge repeated outwards.
  EXPECT_EQ(CornerPlane({0, 4, 8, 12}, 2, 2), (std::vector<float>{0, 2, 4, 4, 6, 8, 8, 10, 12}));
  EXPECT_EQ(CornerPlane({5}, 1, 1), (std::vector<float>{5, 5, 5, 5}));
  // One row of three pixels: both corner rows are the horizontal averages.
  EXPECT_EQ(CornerPlane({1, 3, 7}, 3, 1), (std::vector<float>{1, 2, 5, 7, 1, 2, 5, 7}));
}

TEST(WatershedTest, RobertsGradientSumsBothDiagonalsAndAccumulates) {
  // The corners of the 2x2 ramp above: every pixel has d1 = -6, d2 = -2.
  const std::vector<float> corners{0, 2, 4, 4, 6, 8, 8, 10, 12};
  std::vector<float> gradient;
  RobertsGradient(corners, 2, 2, gradient);
  EXPECT_EQ(gradient, (std::vector<float>{40, 40, 40, 40}));
  RobertsGradient(corners, 2, 2, gradient);
  EXPECT_EQ(gradient, (std::vector<float>{80, 80, 80, 80})) << "a second channel adds to the plane";
}

struct BoxCase {
  const char* Name;
  std::uint32_t GridWidth, GridHeight;
  std::uint64_t Size;
  std::vector<float> In, Out;
};

TEST(WatershedTest, BoxMeanGridDividesByTheCoveredPositions) {
  const std::vector<float> ramp{0, 3, 6, 9, 12};
  const std::vector<BoxCase> cases = {
      {"size 1 keeps the grid", 5, 1, 1, ramp, ramp},
      {"size 3 along a row", 5, 1, 3, ramp, {1.5f, 3, 6, 9, 10.5f}},
      {"size 3 down a column", 1, 5, 3, ramp, {1.5f, 3, 6, 9, 10.5f}},
      {"size 5 along a row", 5, 1, 5, ramp, {3, 4.5f, 6, 7.5f, 9}},
      // An even size has the half width of the odd size below it; the mean stays a mean.
      {"size 4 like size 3", 5, 1, 4, ramp, {1.5f, 3, 6, 9, 10.5f}},
      {"window wider than the row", 5, 1, 1001, ramp, {6, 6, 6, 6, 6}},
      // Rows first ({1.5, 1.5}, {5.5, 5.5}), then columns.
      {"both directions", 2, 2, 3, {1, 2, 5, 6}, {3.5f, 3.5f, 3.5f, 3.5f}},
  };
  for (const BoxCase& c : cases) EXPECT_EQ(BoxMeanGrid(c.In, c.GridWidth, c.GridHeight, c.Size), c.Out) << c.Name;
}

TEST(WatershedTest, BoxMeanGridKeepsAConstantGridExactlyConstant) {
  const float value = 256.0f / 3.0f;
  for (const std::uint64_t size : {3u, 8u, 34u, 1000u}) {
    const std::vector<float> out = BoxMeanGrid(std::vector<float>(41 * 23, value), 41, 23, size);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](float v) { return v == value; })) << "size " << size;
  }
}

struct FloodCase {
  const char* Name;
  std::uint32_t Width, Height;
  std::vector<float> Gradient;
  std::vector<std::uint32_t> Classes;
};

TEST(WatershedTest, FloodBasinsJoinsTheLowestNeighbourOnceItIsFlooded) {
  const std::vector<FloodCase> cases = {
      // Order 0, 3, 1, 2: pixels 0 and 3 see unflooded lowest neighbours and seed basins,
      // pixel 1's lowest neighbour is 0, pixel 2's is 3.
      {"two minima in a row", 4, 1, {0, 3, 4, 1}, {0, 0, 3, 3}},
      // Order 2, 1, 0: pixel 2 seeds; 1 takes x+1 (tied with nothing lower) and joins it.
      {"a plateau at the end", 3, 1, {1, 0, 0}, {2, 2, 2}},
      // Pixel 3 (top right) is lowest and goes first; its lowest neighbour is the diagonal
      // (-1,-1), not yet flooded, so it seeds; the others all see it as lowest.
      {"diagonal neighbour", 2, 2, {5, 9, 9, 0}, {3, 3, 3, 3}},
      // Seeds 2 and 6 (order 2, 6, 3, 1, 4, 5, 0, 7, 8). Pixel 0's x+1 and y+1 neighbours tie
      // at 1 and lie in different basins: the earlier one, x+1, decides.
      {"x+1 wins a tie over y+1", 3, 3, {9, 1, 0, 1, 9, 9, 0, 9, 9}, {2, 2, 2, 6, 6, 2, 6, 6, 6}},
      {"a single pixel seeds itself", 1, 1, {0}, {0}},
  };
  for (const FloodCase& c : cases) {
    std::vector<std::uint32_t> classes;
    FloodBasins(c.Gradient, c.Width, c.Height, classes);
    EXPECT_EQ(classes, c.Classes) << c.Name;
  }
}

TEST(WatershedTest, DescentMapMovesInteriorPixelsToTheirLowestFourNeighbour) {
  // 4x4; row y holds pixels 4y .. 4y+3.
  std::vector<float> g(16, 10.0f);
  g[0] = 0;   // a border pixel maps to itself even beside a lower neighbour
  g[1] = 1;   // pixel 5 drains to it (y-1) past two tied neighbours of 3
  g[6] = 3;   // x+1 of pixel 5; stays itself: no neighbour strictly lower
  g[9] = 3;   // y+1 of pixel 5, tied with 6, loses to the earlier x+1
  g[2] = 3;
  const std::vector<std::uint32_t> m = DescentMap(g, 4, 4);
  std::vector<std::uint32_t> expected(16);
  for (std::uint32_t p = 0; p < 16; ++p) expected[p] = p;
  expected[5] = 1;
  expected[10] = 9;  // x+1 = 11 and y+1 = 14 are 10; x-1 = 9 is the first strictly lower
  EXPECT_EQ(m, expected);
}

TEST(WatershedTest, PassSizesFollowTheFibonacciLikeSequence) {
  EXPECT_EQ(WatershedPassSizes(10), (std::vector<std::uint64_t>{3, 5, 8, 13, 21, 34, 55, 89, 144, 233}));
  EXPECT_TRUE(WatershedPassSizes(0).empty());
  const std::vector<std::uint64_t> all = WatershedPassSizes(255);
  ASSERT_EQ(all.size(), 255u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << "sizes of many passes saturate, never wrap";
}

struct UniformCase { std::uint32_t Width, Height; int Measure; std::uint8_t Passes; };

TEST(WatershedTest, UniformImageGivesEveryPixelButTheLastItsOwnBasin) {
  const std::vector<UniformCase> cases = {
      {7, 5, DistanceRgb, 0}, {7, 5, DistanceRgb, 1}, {7, 5, DistanceGray, 5}, {7, 5, DistanceHueSat, 3},
      {1, 6, DistanceRgb, 2}, {6, 1, DistanceGray, 2}, {2, 1, DistanceRgb, 1}, {300, 200, DistanceGray, 255},
  };
  for (const UniformCase& c : cases) {
    Segmenter s = MakeImage(c.Width, c.Height, c.Measure, [](std::uint32_t, std::uint32_t) { return Bgr{100, 150, 7}; });
    AppSettings().WatershedPasses = c.Passes;
    WatershedSegment(s, CurrentAnalysisOptions());
    const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " passes " +
                             std::to_string(c.Passes) + " measure " + std::to_string(c.Measure);
    ASSERT_EQ(s.LabelMap.size(), s.PixelCount) << name;
    std::vector<std::uint32_t> expected(s.PixelCount);
    for (std::uint32_t p = 0; p < s.PixelCount; ++p) expected[p] = p;
    expected[s.PixelCount - 1] = s.PixelCount - 2;  // the last pixel joins the one before it
    EXPECT_EQ(s.LabelMap, expected) << name;
    EXPECT_EQ(FourConnectedRegions(s.LabelMap, c.Width, c.Height), s.PixelCount - 1) << name;
    EXPECT_TRUE(s.GradientPlane.empty()) << name;
  }
}

TEST(WatershedTest, UniformFullHdImageKeepsWideIndices) {
  Segmenter s = MakeImage(1920, 1080, DistanceGray, [](std::uint32_t, std::uint32_t) { return Bgr{30, 60, 90}; });
  WatershedSegment(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.LabelMap.size(), 1920u * 1080u);
  std::size_t ownBasins = 0;
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) ownBasins += s.LabelMap[p] == p;
  EXPECT_EQ(ownBasins, s.PixelCount - 1);
  EXPECT_EQ(s.LabelMap.back(), s.PixelCount - 2);
}

TEST(WatershedTest, BasinsDoNotCrossAColourStep) {
  // Left half dark, right half bright, rows slightly shaded so the flat parts are not flat.
  for (const int passes : {0, 1, 2, 4}) {
    Segmenter s = MakeImage(16, 10, DistanceRgb, [](std::uint32_t x, std::uint32_t y) {
      const float v = (x < 8 ? 20.0f : 220.0f) + float(y);
      return Bgr{v, v, v};
    });
    AppSettings().WatershedPasses = static_cast<std::uint8_t>(passes);
    WatershedSegment(s, CurrentAnalysisOptions());
    std::set<std::uint32_t> left, right;
    for (std::uint32_t p = 0; p < s.PixelCount; ++p) (p % 16 < 8 ? left : right).insert(s.LabelMap[p]);
    for (const std::uint32_t c : left) EXPECT_EQ(right.count(c), 0u) << "class " << c << " crosses, passes " << passes;
  }
}

TEST(WatershedTest, UsesOnlyThePlanesOfTheDistanceMeasure) {
  const auto texture = [](std::uint32_t x, std::uint32_t y) {
    return float((x * 37 + y * 11) % 23) + float((x * y) % 7);
  };
  AppSettings().WatershedPasses = 2;
  // Gray reads Channel 0 only, whatever the other planes hold.
  Segmenter gray = MakeImage(20, 15, DistanceGray, [](std::uint32_t, std::uint32_t) { return Bgr{0, 0, 0}; });
  std::mt19937 random(3);
  for (std::uint32_t p = 0; p < gray.PixelCount; ++p) gray.Channel[0][p] = texture(p % 20, p / 20);
  gray.Channel[1].resize(gray.PixelCount);
  gray.Channel[2].resize(gray.PixelCount);
  for (auto* plane : {&gray.Channel[1], &gray.Channel[2]})
    for (float& v : *plane) v = float(random() % 256);
  WatershedSegment(gray, CurrentAnalysisOptions());
  // RGB with constant green and red planes adds zero gradients: the same basins.
  Segmenter rgb = MakeImage(20, 15, DistanceRgb, [&](std::uint32_t x, std::uint32_t y) { return Bgr{texture(x, y), 9, 77}; });
  WatershedSegment(rgb, CurrentAnalysisOptions());
  EXPECT_EQ(gray.LabelMap, rgb.LabelMap);
  EXPECT_GT(DistinctClasses(gray.LabelMap), 1u);
}

TEST(WatershedTest, WithoutChannelPlanesLabelMapStaysAsItIs) {
  Segmenter s;
  s.Width = 3, s.Height = 2, s.PixelCount = 6;
  s.LabelMap = {1, 1, 2, 2, 3, 3};
  WatershedSegment(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.LabelMap, (std::vector<std::uint32_t>{1, 1, 2, 2, 3, 3}));
}

TEST(WatershedTest, PassesOnAPhotographOnlyEverMergeBasins) {
  Segmenter photo = LoadPhotograph("chelsea.bmp");
  ASSERT_EQ(photo.Width, 451u);
  std::size_t previous = photo.PixelCount + 1;
  for (const int passes : {0, 1, 2, 3, 5}) {
    AppSettings().WatershedPasses = static_cast<std::uint8_t>(passes);
    WatershedSegment(photo, CurrentAnalysisOptions());
    ASSERT_EQ(photo.LabelMap.size(), photo.PixelCount);
    EXPECT_TRUE(std::all_of(photo.LabelMap.begin(), photo.LabelMap.end(),
                            [&](std::uint32_t c) { return c < photo.PixelCount; }));
    if (passes == 0) {
      // Plain flooding: every class names its seed, and the seed is in its own basin.
      for (std::uint32_t p = 0; p < photo.PixelCount; ++p) ASSERT_EQ(photo.LabelMap[photo.LabelMap[p]], photo.LabelMap[p]);
    }
    const std::size_t classes = DistinctClasses(photo.LabelMap);
    EXPECT_LE(classes, previous) << "passes " << passes;
    EXPECT_GT(classes, 1u);
    previous = classes;
  }
}

}  // namespace
