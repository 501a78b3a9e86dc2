// Features and topology on real photographs, checked against direct computations from the
// final label map.
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/test_support.h"

namespace {

// Runs the analysis chain on a photograph at a given threshold fraction and recomputes its results
// with plain loops over the pixels. The fixture goes from channels through threshold labels,
// tracing, features and shape factors to topology, in that order, because later steps build on
// what earlier ones leave in the Segmenter. The tests then read LabelMap and PackedImage to
// rebuild areas, means, variances and touching pairs, and compare them with Features,
// TouchesBorder and the neighbour rows.
struct PhotoCase { const char* File; float Fraction; };

class PhotoAnalysis : public ::testing::TestWithParam<PhotoCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenDocumentFile(Doc, TestDataPath(GetParam().File)));
    // Threshold on the grey intensity, the start method.
    BuildChannels(S, CurrentAnalysisOptions());
    AppSettings().ThresholdFraction = GetParam().Fraction;
    ThresholdLabels(S, AppSettings().ThresholdFraction);
    TraceSegmentation(S, CurrentAnalysisOptions());
    ComputeFeatures(S, CurrentAnalysisOptions());
    ComputeShapeFactors(S);
    UpdateTopology(S, AppSettings().DistanceMeasure);
    // With hardly any segments the loops in the tests would pass while checking next to nothing.
    ASSERT_GT(S.SegmentCount, 10u);
  }
  RecordingShell Shell;
  CurrentDoc Doc;
  // Bound to a member of Doc, so it must stay declared after Doc.
  Segmenter& S = Doc.Seg;
};

TEST_P(PhotoAnalysis, AreasCentroidsAndColourMeansMatchTheLabelMap) {
  // Slots per segment: pixel count, row sum, column sum, then blue, green and red sums. The list
  // `checked` below names the features in the same order, shifted by one for the count.
  std::vector<std::array<double, 6>> sums(S.SegmentCount, std::array<double, 6>{});
  std::vector<std::uint8_t> border(S.SegmentCount, 0);
  for (std::uint32_t p = 0; p < S.PixelCount; ++p) {
    const std::uint32_t x = p % S.Width, y = p / S.Width, seg = S.LabelMap[p];
    ASSERT_LT(seg, S.SegmentCount);
    auto& t = sums[seg];
    t[0] += 1, t[1] += y, t[2] += x;
    for (int c = 0; c < 3; ++c) t[3 + c] += S.PackedImage[3 * std::size_t{p} + std::size_t(c)];
    if (x == 0 || y == 0 || x + 1 == S.Width || y + 1 == S.Height) border[seg] = 1;
  }
  for (std::uint32_t seg = 0; seg < S.SegmentCount; ++seg) {
    const float* f = S.Features[seg].data();
    const auto& t = sums[seg];
    ASSERT_EQ(f[FeatureArea], t[0]) << "segment " << seg;
    const int checked[] = {FeatureRowMean, FeatureColumnMean, FeatureBlueMean, FeatureGreenMean, FeatureRedMean};
    for (int i = 0; i < 5; ++i) {
      const double exact = t[std::size_t(i) + 1] / t[0];
      // The relative part allows for float rounding, about 0.0002 at a mean of 200; the absolute
      // part leaves room where the mean is 0, as for a segment lying wholly in row 0.
      ASSERT_NEAR(f[checked[i]], exact, 1e-6 * std::abs(exact) + 1e-6) << FeatureNames[checked[i]] << " of segment " << seg;
    }
    ASSERT_EQ(S.TouchesBorder[seg], border[seg]) << "segment " << seg;
    // PixelCount stands for "no parent", since it is one past the last possible segment number.
    if (S.ParentSegment[seg] != S.PixelCount) {
      ASSERT_EQ(border[seg], 0) << "a border segment has no parent, segment " << seg;
      ASSERT_LT(S.ParentSegment[seg], seg) << "a parent starts earlier in raster order";
    }
  }
}

TEST_P(PhotoAnalysis, PositionAndColourVariancesMatchTheLabelMap) {
  // Sample variances and the covariance in double, centred on the double means in a second
  // pass: the plain textbook computation, free of any cancellation at these sizes.
  constexpr std::size_t Sums = 5;  // row, column, blue, green, red
  const auto values = [&](std::uint32_t p) {
    const std::size_t o = 3 * std::size_t{p};
    return std::array<double, Sums>{double(p / S.Width), double(p % S.Width), double(S.PackedImage[o]),
                                    double(S.PackedImage[o + 1]), double(S.PackedImage[o + 2])};
  };
  std::vector<double> count(S.SegmentCount, 0);
  std::vector<std::array<double, Sums>> mean(S.SegmentCount, std::array<double, Sums>{});
  for (std::uint32_t p = 0; p < S.PixelCount; ++p) {
    const std::uint32_t seg = S.LabelMap[p];
    ASSERT_LT(seg, S.SegmentCount);
    count[seg] += 1;
    const auto v = values(p);
    for (std::size_t i = 0; i < Sums; ++i) mean[seg][i] += v[i];
  }
  for (std::uint32_t seg = 0; seg < S.SegmentCount; ++seg)
    for (double& m : mean[seg]) m /= count[seg];
  // Squared offsets per value, then the row-column product.
  std::vector<std::array<double, Sums + 1>> spread(S.SegmentCount, std::array<double, Sums + 1>{});
  for (std::uint32_t p = 0; p < S.PixelCount; ++p) {
    const std::uint32_t seg = S.LabelMap[p];
    const auto v = values(p);
    for (std::size_t i = 0; i < Sums; ++i) spread[seg][i] += (v[i] - mean[seg][i]) * (v[i] - mean[seg][i]);
    // The extra slot after the five squares holds the row-column product; it lines up with
    // FeatureCovariance, the last entry of `checked`.
    spread[seg][Sums] += (v[0] - mean[seg][0]) * (v[1] - mean[seg][1]);
  }
  const int checked[] = {FeatureRowVariance,   FeatureColumnVariance, FeatureBlueVariance,
                         FeatureGreenVariance, FeatureRedVariance,    FeatureCovariance};
  std::size_t spreadOut = 0;
  for (std::uint32_t seg = 0; seg < S.SegmentCount; ++seg) {
    // A single pixel has no sample variance: the divisor count - 1 would be 0.
    if (count[seg] < 2) continue;
    spreadOut += count[seg] >= 3 ? 1 : 0;
    for (std::size_t i = 0; i <= Sums; ++i) {
      // Three pixels at columns 4, 5 and 6 of one row have mean 5 and squared offsets 1 + 0 + 1 =
      // 2, so the column variance is 2 / 2 = 1 and the row variance 0.
      const double exact = spread[seg][i] / (count[seg] - 1);
      const int k = checked[i];
      ASSERT_NEAR(S.Features[seg][k], exact, std::max(1e-5 * std::abs(exact), 1e-6))
          << FeatureNames[k] << " of segment " << seg << " (" << count[seg] << " pixels)";
    }
  }
  EXPECT_GT(spreadOut, 10u) << "enough segments of three pixels or more to tell";
}

TEST_P(PhotoAnalysis, NeighbourRowsListExactlyTheTouchingSegments) {
  // Shared cracks per ordered pair (low, high) of touching segments.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> cracks;
  // Ordering the pair brings both directions under one key. The loop looks only right and down, so
  // a crack is counted once: in a 2x2 image with labels 0 0 over 1 1, the pair (0, 1) gets 2.
  const auto touch = [&](std::uint32_t a, std::uint32_t b) {
    if (a != b) ++cracks[{std::min(a, b), std::max(a, b)}];
  };
  for (std::uint32_t y = 0; y < S.Height; ++y)
    for (std::uint32_t x = 0; x < S.Width; ++x) {
      const std::uint32_t p = x + S.Width * y;
      if (x + 1 < S.Width) touch(S.LabelMap[p], S.LabelMap[p + 1]);
      if (y + 1 < S.Height) touch(S.LabelMap[p], S.LabelMap[p + S.Width]);
    }
  // The entries of a row run from NeighbourStart[row] up to, but not including, NeighbourStart[row
  // + 1]; the start array therefore needs one element more than there are segments.
  const auto lists = [&](std::uint32_t row, std::uint32_t seg) {
    for (std::uint32_t e = S.NeighbourStart[row]; e < S.NeighbourStart[row + 1]; ++e)
      if (S.NeighbourList[e] == seg) return true;
    return false;
  };
  // Row `row` may lack `seg` only when seg touches the border and their one shared crack is
  // the one below seg's first pixel.
  const auto excused = [&](std::uint32_t row, std::uint32_t seg, std::uint32_t shared) {
    const std::uint32_t first = S.SegmentPixels[S.SegmentPixelStart[seg]];
    // The test first >= Width comes before the subtraction, which would wrap around for a segment
    // starting in the top row.
    return S.TouchesBorder[seg] && shared == 1 && first >= S.Width && S.LabelMap[first - S.Width] == row;
  };
  std::size_t entries = 0;
  for (const auto& [pair, shared] : cracks) {
    const auto [a, b] = pair;
    EXPECT_TRUE(lists(a, b) || excused(a, b, shared)) << "row " << a << " lacks " << b;
    EXPECT_TRUE(lists(b, a) || excused(b, a, shared)) << "row " << b << " lacks " << a;
    entries += lists(a, b) + lists(b, a);
  }
  // lists() yields 1 however often a segment is repeated, so a duplicate, or an entry for a
  // segment that does not touch, would make NeighbourList longer than this count.
  EXPECT_EQ(entries, S.NeighbourList.size()) << "every entry is a touching segment, listed once";
  for (std::uint32_t seg = 0; seg < S.SegmentCount; ++seg)
    if (S.NearestEntry[seg] != NoNearestEntry) {
      // NearestEntry is a position in NeighbourList, not a segment number, so it has to fall
      // inside the segment's own row.
      ASSERT_GE(S.NearestEntry[seg], S.NeighbourStart[seg]);
      ASSERT_LT(S.NearestEntry[seg], S.NeighbourStart[seg + 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Photographs, PhotoAnalysis,
                         ::testing::Values(PhotoCase{"astronaut.bmp", 0.2f}, PhotoCase{"astronaut.bmp", 0.3f},
                                           PhotoCase{"astronaut.bmp", 0.6f}, PhotoCase{"coffee.bmp", 0.3f},
                                           PhotoCase{"chelsea.bmp", 0.6f}),
                         [](const ::testing::TestParamInfo<PhotoCase>& param) {
                           // Test names must be unique and may not contain a dot, so the extension
                           // is cut off and the tenths of the fraction are appended: astronaut.bmp
                           // at 0.2 becomes astronaut_2. Two fractions of one photograph that
                           // share their first decimal would collide.
                           std::string name = param.param.File;
                           name = name.substr(0, name.find('.'));
                           return name + "_" + std::to_string(int(param.param.Fraction * 10));
                         });

}  // namespace
