// The selection statistics and the report text.
#include <gtest/gtest.h>

#include "analysis/features.h"
#include "analysis/number_text.h"
#include "analysis/statistics.h"
#include "analysis/statistics_report.h"
#include "tests/report_fixture.h"

namespace {

using Statistics = ReportTest;

// For feature 0 the values are 10, 20 and 40, with mean 70 / 3. A higher k moves all three values
// by the same amount, so the mean changes but the variance does not. Segments that are not
// selected must not count.
TEST_F(Statistics, MeansAndSampleVariancesOfTheSelectedSegmentsOnly) {
  Select({1, 2, 4});  // feature k: 10+k, 20+k, 40+k
  ComputeSelectionStatistics(Seg());
  ASSERT_EQ(Seg().SelectionMean.size(), std::size_t(FeatureCount));
  for (int k : {0, 6, 33}) {
    EXPECT_FLOAT_EQ(Seg().SelectionMean[std::size_t(k)], float(70 + 3 * k) / 3.0f) << k;
    // deviations -40/3, -10/3, 50/3: squares sum to 4200/9, over n - 1 = 2
    EXPECT_FLOAT_EQ(Seg().SelectionVariance[std::size_t(k)], 4200.0f / 18.0f) << k;
  }
}

// With one segment n - 1 is 0 and the usual division is impossible. The variance is then the
// squared value, here 50 * 50 = 2500.
TEST_F(Statistics, OneSegmentsVarianceIsTheSquareOfItsValue) {
  Seg().Features[3][FeatureArea] = 50;
  Select({3});
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(Seg().SelectionMean[FeatureArea], 50.0f);
  EXPECT_EQ(Seg().SelectionVariance[FeatureArea], 2500.0f);
}

// Both areas are exact as floats, but their squares, about 9e12, are not, and a difference of such
// sums would lose the result. From the mean 3000001 the deviations are -1 and 1, which gives 2 / 1
// = 2.
TEST_F(Statistics, LargeAreasKeepTheirSmallVariance) {
  MakeSegments(2);
  Seg().Features[0][FeatureArea] = 3000000;
  Seg().Features[1][FeatureArea] = 3000002;
  Select({0, 1});
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(Seg().SelectionMean[FeatureArea], 3000001.0f);
  EXPECT_EQ(Seg().SelectionVariance[FeatureArea], 2.0f);
}

TEST_F(Statistics, NothingSelectedKeepsThePreviousValues) {
  Select({2});
  ComputeSelectionStatistics(Seg());
  const std::vector<float> mean = Seg().SelectionMean, variance = Seg().SelectionVariance;
  // The flags and the count describe the same selection, so both are cleared together.
  Seg().Selected.assign(Seg().SegmentCount, 0);
  Seg().SelectedCount = 0;
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(Seg().SelectionMean, mean);
  EXPECT_EQ(Seg().SelectionVariance, variance);
}

// Each feature differs by 40 between the two segments, so the deviations are -20 and 20 and the
// variance is (400 + 400) / 1 = 800. The block stands between the header and the segment lines and
// appears from two segments on.
TEST_F(Statistics, TwoSegmentsGiveTheHeaderTheStatisticsBlockAndTheirLines) {
  Select({3, 7});
  ComputeSelectionStatistics(Seg());
  // Features 6, 7, 8 of segment 3 are 36, 37, 38 and of segment 7 are 76, 77, 78: means 56,
  // 57, 58 and variances 800.
  EXPECT_EQ(StatisticsReportText(Seg()),
            "#\t\tBlue mean         \tGreen mean        \tRed mean          \t\n"
            "\n\t\tMEANVALUES\n\t\t5.600000e+01\t5.700000e+01\t5.800000e+01\t\n"
            "\t\tVARIANCES\n\t\t8.000000e+02\t8.000000e+02\t8.000000e+02\t\n\n"
            "3\t\t3.600000e+01\t3.700000e+01\t3.800000e+01\t\n"
            "7\t\t7.600000e+01\t7.700000e+01\t7.800000e+01\t\n");
}

// The variance stored for one segment is just its squared value, and neither it nor the mean is
// printed. The header is followed directly by the segment's line.
TEST_F(Statistics, OneSegmentGivesNoStatisticsBlock) {
  Select({5});
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(StatisticsReportText(Seg()),
            "#\t\tBlue mean         \tGreen mean        \tRed mean          \t\n"
            "5\t\t5.600000e+01\t5.700000e+01\t5.800000e+01\t\n");
}

// Two segments still bring the block with its headings, but its rows hold only tabs. The layout of
// the file thus stays the same however few features are shown.
TEST_F(Statistics, NoShownFeatureLeavesOnlyTheSegmentNumbers) {
  Seg().FeatureShown.assign(FeatureCount, 0);
  Select({0, 6});
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(StatisticsReportText(Seg()), "#\t\t\n\n\t\tMEANVALUES\n\t\t\n\t\tVARIANCES\n\t\t\n\n0\t\t\n6\t\t\n");
  EXPECT_TRUE(FeatureListLines(Seg(), 6).empty());
}

// At 2 units per pixel the factors are 4 for the area, 2 for the perimeter, 8 for the third moment
// and 1 for the colour mean, giving 400, 80, 64 and 5.
TEST_F(Statistics, UnitLengthScalesValuesAndMeansByTheFactorAndVariancesByItsSquare) {
  SetUnitLength(2);
  Seg().FeatureShown.assign(FeatureCount, 0);
  // These are flags, so the order here has no effect. The report and the list follow the feature
  // order, with the blue mean before the perimeter.
  for (int k : {FeatureArea, FeaturePerimeter, FeatureMomentXXX, FeatureBlueMean}) Seg().FeatureShown[std::size_t(k)] = 1;
  SegmentFeatures& f = Seg().Features[1];
  f[FeatureArea] = 100, f[FeaturePerimeter] = 40, f[FeatureMomentXXX] = 8, f[FeatureBlueMean] = 5;
  Select({1});
  ComputeSelectionStatistics(Seg());
  EXPECT_EQ(StatisticsReportText(Seg()),
            "#\t\tArea              \tBlue mean         \tPerimeter         \tXXX Moment        \t\n"
            "1\t\t4.000000e+02\t5.000000e+00\t8.000000e+01\t6.400000e+01\t\n");
  EXPECT_EQ(FeatureListLines(Seg(), 1),
            (std::vector<std::string>{"400   Area              ", "5   Blue mean         ", "80   Perimeter         ",
                                      "64   XXX Moment        "}));
  // Two segments: areas 100 and 102 vary by 2 square pixels, 2 * 4^2 square units.
  Seg().Features[2][FeatureArea] = 102;
  // Select adds to the selection, so segment 1 is still in it. The mean area is 101 * 4 = 404, and
  // the variance 2 * 16 = 32.
  Select({2});
  ComputeSelectionStatistics(Seg());
  const std::string text = StatisticsReportText(Seg());
  EXPECT_NE(text.find("\t\tMEANVALUES\n\t\t4.040000e+02\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\t\tVARIANCES\n\t\t3.200000e+01\t"), std::string::npos) << text;
}

// A scale below 1 makes variances shrink faster than means: the area's mean 102 * 0.25 is 25.5,
// but its variance 8 * 0.0625 is 0.5.
TEST_F(Statistics, AtHalfAUnitPerPixelVariancesTakeTheSquareOfTheirFeaturesFactor) {
  SetUnitLength(0.5f);
  Seg().FeatureShown.assign(FeatureCount, 0);
  for (int k : {FeatureArea, FeatureAspect, FeaturePerimeter}) Seg().FeatureShown[std::size_t(k)] = 1;
  SegmentFeatures& a = Seg().Features[1];
  SegmentFeatures& b = Seg().Features[4];
  a[FeatureArea] = 100, a[FeatureAspect] = 1.5f, a[FeaturePerimeter] = 40;
  b[FeatureArea] = 104, b[FeatureAspect] = 2.5f, b[FeaturePerimeter] = 46;
  Select({1, 4});
  ComputeSelectionStatistics(Seg());
  // In pixel units: Area 102 +- 8, Aspect 2 +- 0.5, Perimeter 43 +- 18 (mean, variance).
  EXPECT_EQ(Seg().SelectionVariance[FeatureArea], 8.0f);
  EXPECT_EQ(Seg().SelectionVariance[FeatureAspect], 0.5f);
  EXPECT_EQ(Seg().SelectionVariance[FeaturePerimeter], 18.0f);
  // Means and values times 0.25, 1 and 0.5; variances times 0.0625, 1 and 0.25.
  EXPECT_EQ(StatisticsReportText(Seg()),
            "#\t\tArea              \tAspect            \tPerimeter         \t\n"
            "\n\t\tMEANVALUES\n\t\t2.550000e+01\t2.000000e+00\t2.150000e+01\t\n"
            "\t\tVARIANCES\n\t\t5.000000e-01\t5.000000e-01\t4.500000e+00\t\n\n"
            "1\t\t2.500000e+01\t1.500000e+00\t2.000000e+01\t\n"
            "4\t\t2.600000e+01\t2.500000e+00\t2.300000e+01\t\n");
}

TEST(NumberText, ExponentAndSignificantFormsAsPrintfWritesThem) {
  const struct {
    double Value;
    const char* Exponent;
    int Digits;
    const char* Significant;
  } cases[] = {
      {15, "1.500000e+01", 3, "15"},
      {0, "0.000000e+00", 3, "0"},
      {1234.5, "1.234500e+03", 3, "1.23e+03"},
      {100, "1.000000e+02", 3, "100"},
      {0.0001234, "1.234000e-04", 3, "0.000123"},
      {0.00001234, "1.234000e-05", 3, "1.23e-05"},
      {-2.5e-7, "-2.500000e-07", 3, "-2.5e-07"},
      {1234567.891, "1.234568e+06", 10, "1234567.891"},
      {123456789012.0, "1.234568e+11", 10, "1.23456789e+11"},
  };
  for (const auto& c : cases) {
    // The exponent form has six decimals whatever the value, so 1234567.891 is rounded to
    // 1.234568e+06, while ten significant digits still show it in full.
    EXPECT_EQ(ExponentText(c.Value), c.Exponent) << c.Value;
    EXPECT_EQ(SignificantText(c.Value, c.Digits), c.Significant) << c.Value;
  }
}

}  // namespace
