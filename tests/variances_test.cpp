// Position and colour variances of small segments wherever they lie: a variance does not
// depend on where a segment is, so a three-pixel bar has the same spread at row 0 as at row
// 3997 of a 6000 x 4000 image. The expected values are worked out by hand from the offsets.
// And of a whole image as one segment, whose sums need more than 64 bits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"

namespace {

struct Offset {
  std::uint32_t Row, Column;
};

struct ShapeCase {
  const char* Name;
  std::vector<Offset> Pixels;
  // Colour of each pixel, in the order of Pixels.
  std::vector<std::array<std::uint8_t, 3>> Bgr;
  double RowVar, ColumnVar, Covar;  // X Var, Y Var, XY Covar
  std::array<double, 3> ColourVar;  // blue, green, red
};

// Worked by hand as (n * sum v^2 - (sum v)^2) / (n (n - 1)) on the offsets and bytes.
const ShapeCase Shapes[] = {
    // Rows 0, 1, 2 of one column: the row variance is 1, the column variance 0.
    // Blue 250, 251, 253: (3 * 189510 - 754^2) / 6 = 14/6; green 0, 0, 1: 2/6.
    {"vertical bar of 3",
     {{0, 0}, {1, 0}, {2, 0}},
     {{{250, 0, 255}}, {{251, 0, 255}}, {{253, 1, 255}}},
     1.0, 0.0, 0.0,
     {14.0 / 6, 2.0 / 6, 0.0}},
    // Offsets +-1/2 in both directions: 1/3 each, the products cancel.
    // Blue 255, 254, 250, 251: (4 * 255042 - 1010^2) / 12 = 68/12; green 7, 7, 7, 8: 3/12;
    // red 128, 0, 0, 0: (4 * 16384 - 128^2) / 12 = 4096.
    {"2x2 square",
     {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
     {{{255, 7, 128}}, {{254, 7, 0}}, {{250, 7, 0}}, {{251, 8, 0}}},
     1.0 / 3, 1.0 / 3, 0.0,
     {68.0 / 12, 3.0 / 12, 4096.0}},
    // (0,0), (1,0), (1,1): row mean 2/3, column mean 1/3; both variances (4/9 + 2/9) / 2,
    // covariance (2/9 - 1/9 + 2/9) / 2.
    // Blue 240, 250, 255: (3 * 185125 - 745^2) / 6 = 350/6; green 100, 101, 101: 2/6;
    // red 254, 255, 255: (3 * 194566 - 764^2) / 6 = 2/6.
    {"L of 3",
     {{0, 0}, {1, 0}, {1, 1}},
     {{{240, 100, 254}}, {{250, 101, 255}}, {{255, 101, 255}}},
     1.0 / 3, 1.0 / 3, 1.0 / 6,
     {350.0 / 6, 2.0 / 6, 2.0 / 6}},
    // (0,0), (0,1), (1,1), (1,2), (2,2): row mean 0.8, column mean 1.2; squared offsets sum
    // to 2.8 in each direction, their products to 0.96 + 0.16 - 0.04 + 0.16 + 0.96 = 2.2.
    // Blue 249, 250, 252, 255, 255: (5 * 318055 - 1261^2) / 20 = 154/20; green 1 .. 5: 2.5;
    // red four 200 and a 201: (5 * 200401 - 1001^2) / 20 = 4/20.
    {"staircase of 5",
     {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}},
     {{{249, 1, 200}}, {{250, 2, 200}}, {{252, 3, 200}}, {{255, 4, 200}}, {{255, 5, 201}}},
     2.8 / 4, 2.8 / 4, 2.2 / 4,
     {154.0 / 20, 2.5, 4.0 / 20}},
};

// Every shape is at most 3 x 3 and they stand 4 columns apart, so none touches another.
constexpr std::uint32_t ShapeStep = 4, ShapeSpan = 3;

struct Placed {
  const ShapeCase* Shape;
  std::uint32_t Row, Column;
};

// A black picture with all four shapes at every combination of a row and a column near 0,
// near 1000 and at the far edge (the last column stays free: the staircase would cut a
// background pixel off in the corner). The shapes are class 1 and the background class 0,
// handed to the tracing directly: at 24 megapixels the classes are all a segmentation
// method would give, and drawing them costs next to nothing.
Segmenter PictureOfShapes(std::uint32_t width, std::uint32_t height, std::vector<Placed>& placed) {
  Segmenter s;
  s.Width = width, s.Height = height, s.PixelCount = width * height;
  s.PackedImage.assign(3 * std::size_t{s.PixelCount}, 0);
  s.LabelMap.assign(s.PixelCount, 0);
  const std::uint32_t shapesWidth = ShapeStep * std::uint32_t(std::size(Shapes));
  for (const std::uint32_t row : {0u, 1001u, height - ShapeSpan})
    for (const std::uint32_t column : {0u, 999u, width - shapesWidth})
      for (std::size_t i = 0; i < std::size(Shapes); ++i) {
        const ShapeCase& shape = Shapes[i];
        const std::uint32_t left = column + ShapeStep * std::uint32_t(i);
        placed.push_back({&shape, row, left});
        for (std::size_t k = 0; k < shape.Pixels.size(); ++k) {
          const std::uint32_t p = left + shape.Pixels[k].Column + width * (row + shape.Pixels[k].Row);
          s.LabelMap[p] = 1;
          for (std::size_t c = 0; c < 3; ++c) s.PackedImage.MutableData()[3 * std::size_t{p} + c] = shape.Bgr[k][c];
        }
      }
  return s;
}

// Within 1e-6 of the hand value; exactly where the hand value is a float, since the sums
// behind it are exact integers (the bar's 1 and 0 among them).
void ExpectRelative(double value, double expected, const std::string& what) {
  if (double(float(expected)) == expected) EXPECT_EQ(value, expected) << what;
  else EXPECT_NEAR(value, expected, 1e-6 * std::abs(expected)) << what;
}

TEST(Variances, OfSmallSegmentsAreTheSameNearTheOriginAndFarFromIt) {
  ResetSettings();
  const struct {
    std::uint32_t Width, Height;
  } images[] = {{1920, 1080}, {6000, 4000}};
  for (const auto& image : images) {
    std::vector<Placed> placed;
    Segmenter s = PictureOfShapes(image.Width, image.Height, placed);
    TraceSegmentation(s, CurrentAnalysisOptions());
    ComputeFeatures(s, CurrentAnalysisOptions());
    ASSERT_EQ(s.SegmentCount, placed.size() + 1) << "the background and every shape on its own";
    for (const Placed& at : placed) {
      const std::string where = std::string(at.Shape->Name) + " at row " + std::to_string(at.Row) + ", column " +
                                std::to_string(at.Column) + " of " + std::to_string(image.Width) + "x" +
                                std::to_string(image.Height);
      const std::uint32_t seg = s.LabelMap[at.Column + image.Width * at.Row];
      ASSERT_LT(seg, s.SegmentCount) << where;
      const float* f = s.Features[seg].data();
      ASSERT_EQ(f[FeatureArea], float(at.Shape->Pixels.size())) << where;
      ExpectRelative(f[FeatureRowVariance], at.Shape->RowVar, "X Var of the " + where);
      ExpectRelative(f[FeatureColumnVariance], at.Shape->ColumnVar, "Y Var of the " + where);
      ExpectRelative(f[FeatureCovariance], at.Shape->Covar, "XY Covar of the " + where);
      ExpectRelative(f[FeatureBlueVariance], at.Shape->ColourVar[0], "Blue variance of the " + where);
      ExpectRelative(f[FeatureGreenVariance], at.Shape->ColourVar[1], "Green variance of the " + where);
      ExpectRelative(f[FeatureRedVariance], at.Shape->ColourVar[2], "Red variance of the " + where);
    }
  }
}

TEST(Variances, OfAWholeImageAsOneSegmentFollowFromItsSize) {
  // One segment of every pixel, blue 255 in the even columns and 0 in the odd ones, green
  // 251 throughout. At 6000 x 4000, n * sum(x^2) is 6.9e21 and n * sum(blue^2) 3.7e19, both
  // beyond 2^63.
  ResetSettings();
  const struct {
    std::uint32_t Width, Height;
  } images[] = {{1920, 1080}, {6000, 4000}};
  for (const auto& image : images) {
    Segmenter s;
    s.Width = image.Width, s.Height = image.Height, s.PixelCount = image.Width * image.Height;
    s.PackedImage.assign(3 * std::size_t{s.PixelCount}, 0);
    std::uint8_t* bytes = s.PackedImage.MutableData();
    for (std::size_t p = 0; p < s.PixelCount; ++p) {
      if (p % image.Width % 2 == 0) bytes[3 * p] = 255;
      bytes[3 * p + 1] = 251;
    }
    s.LabelMap.assign(s.PixelCount, 0);
    s.SegmentCount = 1;
    s.SegmentArea = {s.PixelCount};
    s.SegmentPixelStart = {0, s.PixelCount};
    s.SegmentPixels.resize(s.PixelCount);
    for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.SegmentPixels[p] = p;
    ComputeFeatures(s, CurrentAnalysisOptions());
    const float* f = s.Features[0].data();
    const std::string size = std::to_string(image.Width) + "x" + std::to_string(image.Height);
    // 0 .. W-1 repeated H times has the population variance (W^2 - 1) / 12; the sample
    // variance is n / (n - 1) times that. Half the pixels at 255: 255^2 / 4, likewise.
    const double n = s.PixelCount, sample = n / (n - 1);
    ExpectRelative(f[FeatureRowVariance], (double(image.Height) * image.Height - 1) / 12 * sample, "X Var of " + size);
    ExpectRelative(f[FeatureColumnVariance], (double(image.Width) * image.Width - 1) / 12 * sample, "Y Var of " + size);
    ExpectRelative(f[FeatureCovariance], 0, "XY Covar of " + size);
    ExpectRelative(f[FeatureBlueVariance], 255.0 * 255 / 4 * sample, "Blue variance of " + size);
    ExpectRelative(f[FeatureGreenVariance], 0, "Green variance of " + size);
    ExpectRelative(f[FeatureRedVariance], 0, "Red variance of " + size);
  }
}

}  // namespace
