#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "model/settings.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "operations/session.h"

namespace {

// The picture drawn, traced and measured.
Segmenter Measured(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour) {
  Segmenter s = Traced(rows, colour);
  ComputeFeatures(s, CurrentAnalysisOptions());
  ComputeShapeFactors(s);
  return s;
}

TEST(FeatureNames, AreTheEighteenCharacterLabelsInFeatureOrder) {
  for (int k = 0; k < FeatureCount; ++k) EXPECT_EQ(std::strlen(FeatureNames[k]), 18u) << k;
  EXPECT_STREQ(FeatureNames[FeatureArea], "Area              ");
  EXPECT_STREQ(FeatureNames[FeatureBlueSquares], "Blue squarre sum  ");
  EXPECT_STREQ(FeatureNames[FeatureGreenSquares], "Green squarre sum ");
  EXPECT_STREQ(FeatureNames[FeatureWidth], "Vidth             ");
  EXPECT_STREQ(FeatureNames[FeatureEllipticity], "Elilpsity         ");
  EXPECT_STREQ(FeatureNames[FeatureSquareness], "Squarrity         ");
  EXPECT_STREQ(FeatureNames[FeatureMomentYYY], "YYY Moment        ");
}

TEST(FeaturesTest, OnePixelSegmentHasItsOwnPositionAndColourAndTheFixedShape) {
  // Segment 1 is the single pixel at column 2, row 1; CoordinateColour gives it (15, 195, 2).
  const Segmenter s = Measured({"aaaa", "aaba", "aaaa"});
  ASSERT_EQ(s.Features.size(), 2u);
  SegmentFeatures expected{};
  expected[FeatureArea] = 1;
  expected[FeatureRowMean] = 1;
  expected[FeatureColumnMean] = 2;
  expected[FeatureBlueMean] = 15, expected[FeatureGreenMean] = 195, expected[FeatureRedMean] = 2;
  expected[FeatureBlueSquares] = 225, expected[FeatureGreenSquares] = 38025, expected[FeatureRedSquares] = 4;
  expected[FeatureAspect] = 1;
  expected[FeatureRadius] = float(1.0 / double(Pi));
  expected[FeatureKCirc] = 1, expected[FeatureKRect] = 1;
  // Traced, it has the four cracks around it and the ring for its parent.
  expected[FeaturePerimeter] = 4;
  expected[FeatureDepth] = 1;
  for (int k = 0; k < FeatureCount; ++k) EXPECT_EQ(s.Features[1][k], expected[k]) << FeatureNames[k];
}

TEST(FeaturesTest, TenPixelsGetTheFixedShapeValuesElevenGetFittedOnes) {
  const Segmenter ten = Measured({"......", ".#####", ".#####"});
  const float* f = ten.Features[1].data();
  ASSERT_EQ(f[FeatureArea], 10);
  EXPECT_GT(f[FeatureColumnVariance], 0) << "moments are computed at any size above one pixel";
  EXPECT_EQ(f[FeatureWidth], 0);
  EXPECT_EQ(f[FeatureLength], 0);
  EXPECT_EQ(f[FeatureAspect], 1);
  EXPECT_EQ(f[FeatureAngle], 0);
  EXPECT_EQ(f[FeatureKCirc], 1);
  EXPECT_EQ(f[FeatureKRect], 1);
  EXPECT_FLOAT_EQ(f[FeatureRadius], 10 / Pi);
  for (int k = FeatureCircularity; k <= FeatureRectangularity; ++k) EXPECT_EQ(f[k], 0) << FeatureNames[k];

  // A plus sign, arms 7 across and 5 up, centred on (4, 3): column variance 28/10, row
  // variance 10/10, no covariance. Worked by hand: circle r^2 = 11/pi holds the centre and
  // its four neighbours; the ellipse (limit D*K circ = 5.86 against X^2 + 2.8 Y^2) and the
  // rectangle (|X| < 2.15, |Y| < 1.28) hold 7 pixels; the square (half side^2 = 11/4) 5.
  const Segmenter eleven = Measured({".........", "....#....", "....#....", ".#######.",
                                     "....#....", "....#....", "........."});
  f = eleven.Features[1].data();
  ASSERT_EQ(f[FeatureArea], 11);
  EXPECT_EQ(f[FeatureRowMean], 3);
  EXPECT_EQ(f[FeatureColumnMean], 4);
  EXPECT_FLOAT_EQ(f[FeatureColumnVariance], 2.8f);
  EXPECT_FLOAT_EQ(f[FeatureRowVariance], 1.0f);
  EXPECT_EQ(f[FeatureCovariance], 0);
  EXPECT_EQ(f[FeatureAngle], 1) << "the long axis runs along the columns";
  EXPECT_NEAR(f[FeatureKCirc], 2.0924923, 1e-5);
  EXPECT_NEAR(f[FeatureKRect], 1.6434393, 1e-5);
  EXPECT_FLOAT_EQ(f[FeatureRadius], 11 / Pi);
  EXPECT_FLOAT_EQ(f[FeatureCircularity], 5.0f / 11);
  EXPECT_FLOAT_EQ(f[FeatureEllipticity], 7.0f / 11);
  EXPECT_FLOAT_EQ(f[FeatureSquareness], 5.0f / 11);
  EXPECT_FLOAT_EQ(f[FeatureRectangularity], 7.0f / 11);
  // A tie between ellipse and rectangle keeps the ellipse: Length = 2 sqrt(2.8 K circ).
  EXPECT_NEAR(f[FeatureLength], 4.8410654, 1e-5);
  EXPECT_NEAR(f[FeatureWidth], 2.8930899, 1e-5);
  EXPECT_NEAR(f[FeatureAspect], 1.6733200, 1e-5);
}

TEST(FeaturesTest, StraightBarsHaveOrdinaryMomentsButNonFiniteShapeValues) {
  struct BarCase { const char* Name; std::vector<std::string> Rows; float RowMean, ColumnMean, RowVar, ColumnVar, Circularity; };
  std::vector<std::string> column(17, "...");
  for (int y = 1; y <= 15; ++y) column[y] = ".#.";
  const BarCase cases[] = {
      // 11 across in row 1 from column 1: variance 110/10; r^2 = 11/pi admits |X| <= 1.
      {"row of 11", {".............", ".###########.", "............."}, 1, 6, 0, 11, 3.0f / 11},
      // 15 up in column 1: variance 280/14; r^2 = 15/pi admits |Y| <= 2.
      {"column of 15", column, 8, 1, 20, 0, 5.0f / 15},
  };
  for (const BarCase& c : cases) {
    const Segmenter s = Measured(c.Rows);
    const float* f = s.Features[1].data();
    EXPECT_EQ(f[FeatureRowMean], c.RowMean) << c.Name;
    EXPECT_EQ(f[FeatureColumnMean], c.ColumnMean) << c.Name;
    EXPECT_EQ(f[FeatureRowVariance], c.RowVar) << c.Name;
    EXPECT_EQ(f[FeatureColumnVariance], c.ColumnVar) << c.Name;
    EXPECT_EQ(f[FeatureCovariance], 0) << c.Name;
    EXPECT_FLOAT_EQ(f[FeatureCircularity], c.Circularity) << c.Name;
    EXPECT_TRUE(std::isinf(f[FeatureKCirc]) && f[FeatureKCirc] > 0) << c.Name;
    EXPECT_TRUE(std::isinf(f[FeatureKRect]) && f[FeatureKRect] > 0) << c.Name;
    EXPECT_TRUE(std::isinf(f[FeatureLength]) && f[FeatureLength] > 0) << c.Name;
    EXPECT_TRUE(std::isnan(f[FeatureWidth])) << c.Name;
    EXPECT_TRUE(std::isnan(f[FeatureAspect])) << c.Name;
    EXPECT_EQ(f[FeatureEllipticity], 0) << c.Name;
    EXPECT_EQ(f[FeatureSquareness], 0) << c.Name;
    EXPECT_EQ(f[FeatureRectangularity], 0) << c.Name;
  }
}

TEST(FeaturesTest, FilledSquareOfSideTwentyFitsSquareAndRectangleExactly) {
  std::vector<std::string> rows(22, std::string(22, '.'));
  for (int y = 1; y <= 20; ++y) rows[y] = "." + std::string(20, '#') + ".";
  const Segmenter s = Measured(rows);
  const float* f = s.Features[1].data();
  EXPECT_EQ(f[FeatureArea], 400);
  EXPECT_EQ(f[FeatureAngle], 0);
  // Offsets are +-0.5 .. +-9.5; 360 of the 400 pixels lie within r^2 = 400/pi, and with equal
  // variances and no covariance the ellipse of equal area is that same circle.
  EXPECT_FLOAT_EQ(f[FeatureCircularity], 0.9f);
  EXPECT_FLOAT_EQ(f[FeatureEllipticity], 0.9f);
  EXPECT_EQ(f[FeatureSquareness], 1);
  EXPECT_EQ(f[FeatureRectangularity], 1);
  EXPECT_NEAR(f[FeatureKRect], 3, 1e-5);
  // The rectangle fits better, so Length and Vidth are its full sides.
  EXPECT_NEAR(f[FeatureLength], 20, 1e-4);
  EXPECT_NEAR(f[FeatureWidth], 20, 1e-4);
  EXPECT_NEAR(f[FeatureAspect], 1, 1e-6);
}

TEST(FeaturesTest, AxisAlignedRectangleFitsTheSameLyingOrStanding) {
  // 12 x 4 pixels, no covariance: the fitted rectangle must lie along the long side in
  // both orientations, so both fit completely and get the same Length and Vidth.
  std::vector<std::string> wide(6, std::string(14, '.'));
  for (int y = 1; y <= 4; ++y) wide[y] = "." + std::string(12, '#') + ".";
  std::vector<std::string> upright(14, std::string(6, '.'));
  for (int y = 1; y <= 12; ++y) upright[y] = ".####.";
  const Segmenter lying = Measured(wide), standing = Measured(upright);
  const float* a = lying.Features[1].data();
  const float* b = standing.Features[1].data();
  EXPECT_EQ(a[FeatureAngle], 1);
  EXPECT_EQ(b[FeatureAngle], 0);
  EXPECT_EQ(a[FeatureRectangularity], 1);
  EXPECT_EQ(b[FeatureRectangularity], 1);
  EXPECT_FLOAT_EQ(a[FeatureEllipticity], 44.0f / 48);
  EXPECT_NEAR(a[FeatureLength], 12.173958, 1e-4);
  EXPECT_NEAR(a[FeatureWidth], 3.9428429, 1e-4);
  for (int k : {FeatureLength, FeatureWidth, FeatureAspect, FeatureCircularity, FeatureSquareness})
    EXPECT_FLOAT_EQ(a[k], b[k]) << FeatureNames[k];
}

TEST(FeaturesTest, ThirdMomentsUseOffsetsTruncatedTowardZero) {
  // Segment 0: (0,0), (1,0), (2,0), (2,1), (2,2); centroid column 1.4, row 0.6.
  // Column offsets -1.4, -0.4, 0.6, 0.6, 0.6 truncate to -1, 0, 0, 0, 0; row offsets
  // -0.6 (three times), 0.4, 1.4 truncate to 0, 0, 0, 0, 1.
  const Segmenter s = Measured({"###", "..#", "..#"});
  const float* f = s.Features[0].data();
  EXPECT_FLOAT_EQ(f[FeatureColumnMean], 1.4f);
  EXPECT_FLOAT_EQ(f[FeatureRowMean], 0.6f);
  EXPECT_EQ(f[FeatureMomentYYY], -0.25f);  // (-1)^3 / (5 - 1)
  EXPECT_EQ(f[FeatureMomentXXX], 0.25f);   // 1^3 / 4
  EXPECT_EQ(f[FeatureMomentXXY], 0.0f);
  EXPECT_EQ(f[FeatureMomentXYY], 0.0f);
}

TEST(FeaturesTest, ThirdMomentsOfAWideSegmentDoNotOverflow) {
  // Row 0 fully (3000 pixels) and row 1 up to column 1999: offsets reach 1700, whose cube
  // does not fit 32 bits.
  std::vector<std::string> rows = {std::string(3000, '#'), std::string(2000, '#') + std::string(1000, '.')};
  const Segmenter s = Measured(rows);
  const float* f = s.Features[0].data();
  double sum = 0;
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
    if (s.LabelMap[p] != 0) continue;
    const auto dx = static_cast<std::int64_t>(double(p % s.Width) - double(f[FeatureColumnMean]));
    sum += double(dx * dx * dx);
  }
  ASSERT_GT(sum, 1e11);
  EXPECT_NEAR(f[FeatureMomentYYY], sum / 4999, 1e-6 * sum / 4999);
}

TEST(FeaturesTest, ColourStatistics) {
  // Columns 0..2 of segment 0 carry blue 0, 10, 20, green 7, red 255, 254, 253.
  const auto colour = [](std::uint32_t x, std::uint32_t) {
    return Bgr{std::uint8_t(10 * x), 7, std::uint8_t(255 - x)};
  };
  const Segmenter s = Measured({"aaab"}, colour);
  const float* f = s.Features[0].data();
  EXPECT_EQ(f[FeatureBlueMean], 10);
  EXPECT_EQ(f[FeatureGreenMean], 7);
  EXPECT_EQ(f[FeatureRedMean], 254);
  EXPECT_EQ(f[FeatureBlueVariance], 100);
  EXPECT_EQ(f[FeatureGreenVariance], 0);
  EXPECT_EQ(f[FeatureRedVariance], 1);
  EXPECT_EQ(f[FeatureTotalVariance], 101);
  EXPECT_EQ(f[FeatureBlueSquares], 500);
  EXPECT_EQ(f[FeatureGreenSquares], 147);
  EXPECT_EQ(f[FeatureRedSquares], 255 * 255 + 254 * 254 + 253 * 253);
}

TEST(FeaturesTest, LargeUniformSegmentKeepsExactMeansAndZeroColourVariance) {
  // 1920 x 1080 of one colour: sums far beyond the 2^24 a float can count exactly.
  const std::uint32_t width = 1920, height = 1080;
  Segmenter s;
  SetUpImage(s, width, height, [](std::uint32_t, std::uint32_t) { return Bgr{203, 251, 77}; });
  s.LabelMap.assign(s.PixelCount, 0);
  TraceSegmentation(s, CurrentAnalysisOptions());
  ASSERT_EQ(s.SegmentCount, 1u);
  ComputeFeatures(s, CurrentAnalysisOptions());
  const float* f = s.Features[0].data();
  EXPECT_EQ(f[FeatureBlueMean], 203);
  EXPECT_EQ(f[FeatureGreenMean], 251);
  EXPECT_EQ(f[FeatureRedMean], 77);
  EXPECT_EQ(f[FeatureTotalVariance], 0);
  EXPECT_EQ(f[FeatureColumnMean], 959.5f);
  EXPECT_EQ(f[FeatureRowMean], 539.5f);
  // Sample variance of 0 .. W-1 repeated H times: (W^2 - 1)/12 * n/(n-1).
  const double n = s.PixelCount;
  EXPECT_FLOAT_EQ(f[FeatureColumnVariance], float((double(width) * width - 1) / 12 * n / (n - 1)));
  EXPECT_FLOAT_EQ(f[FeatureRowVariance], float((double(height) * height - 1) / 12 * n / (n - 1)));
}

TEST(FeaturesTest, DepthCountsTheParentChainExceptUnderBinarize) {
  // Three nested squares, each the parent of the next.
  const std::vector<std::string> rows = {"aaaaa", "abbba", "abcba", "abbba", "aaaaa"};
  for (const int method : {int(MethodThreshold), int(MethodBinarize)}) {
    AppSettings().SegmentMethod = method;
    Segmenter s = Traced(rows);
    ASSERT_EQ(s.ParentSegment, (std::vector<std::uint32_t>{s.PixelCount, 0, 1}));
    ComputeFeatures(s, CurrentAnalysisOptions());
    const float binarize = method == MethodBinarize ? 0.0f : 1.0f;
    EXPECT_EQ(s.Features[0][FeatureDepth], 0) << method;
    EXPECT_EQ(s.Features[1][FeatureDepth], 1 * binarize) << method;
    EXPECT_EQ(s.Features[2][FeatureDepth], 2 * binarize) << method;
    EXPECT_EQ(s.Features[0][FeatureHoles], 1) << method;
    EXPECT_EQ(s.Features[2][FeatureHoles], 0) << method;
    EXPECT_EQ(s.ChildCount.size(), 3u) << "a stage leaves its inputs; the pipeline decides what goes";
  }
}

TEST(FeaturesTest, MaximumAndMinimumStartFromTheirLimits) {
  Segmenter none;
  EXPECT_EQ(FeatureMaximum(none, FeatureArea), 1e-36f);
  EXPECT_EQ(FeatureMinimum(none, FeatureArea), 1e36f);
  const Segmenter s = Measured({"aab", "acb"});  // areas 3, 2, 1
  EXPECT_EQ(FeatureMaximum(s, FeatureArea), 3);
  EXPECT_EQ(FeatureMinimum(s, FeatureArea), 1);
  // Every covariance is <= 0 here, so nothing beats the starting value.
  Segmenter diagonal = Measured({"ab"});
  diagonal.Features[0][FeatureCovariance] = -2;
  diagonal.Features[1][FeatureCovariance] = -3;
  EXPECT_EQ(FeatureMaximum(diagonal, FeatureCovariance), 1e-36f);
  EXPECT_EQ(FeatureMinimum(diagonal, FeatureCovariance), -3);
}

}  // namespace
