// tilvax-cli segment with a scale and with two measuring picks.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "model/segment_features.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// 40 x 20: two bright 10 x 10 squares, columns 5..14 and 20..29, rows 5..14, on a dark ground.
std::string TwoSquaresBmp() {
  const std::string path = TempPath("cli_units_squares.bmp");
  // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(WriteGreyBmp(path, 40, 20, [](std::uint32_t x, std::uint32_t y) {
    const bool row = y >= 5 && y < 15;
    return std::uint8_t(row && ((x >= 5 && x < 15) || (x >= 20 && x < 30)) ? 200 : 20);
  }));
  return path;
}

// Empty parts between separators are kept, so "1\t\t4" gives three, but a separator at the very
// end adds no empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// Cell `feature` of the feature table's row for segment `segment`.
std::string FeatureCell(const std::string& table, std::size_t segment, int feature) {
  const std::vector<std::string> lines = Split(table, '\n');
  if (segment + 1 >= lines.size()) return "<no row>";
  const std::vector<std::string> cells = Split(lines[segment + 1], '\t');
  return std::size_t(feature) + 1 < cells.size() ? cells[std::size_t(feature) + 1] : "<no cell>";
}

// The dark ground and the two squares make three segments; nothing is selected in these runs.
constexpr const char* Counts = "segments 3\ninner-contours 3\nselected 0\nselected-area 0\n";

// Picks 7,8 and 27,12 lie 20 columns and 4 rows apart: sqrt(416) = 20.396. The squares' centres,
// columns 9.5 and 24.5, are 15 apart. Two picks in one square give segment distances of 0, while
// their own distance remains: 3 and 4 pixels make 5, or 10 at unit length 2. With 4 pixels per
// unit every distance is divided by 4.
TEST(CliUnits, MeasurePrintsTheThreeDistancesOfTwoPicksInUnits) {
  const std::string image = TwoSquaresBmp();
  const struct {
    const char* Options;
    const char* Distances;
  } cases[] = {
      {"--measure 7,8/27,12", "point2point 20.39607805\nseg2seg-c 15\nseg2seg-max 25\n"},
      {"--measure=10,10/10,10", "point2point 0\nseg2seg-c 0\nseg2seg-max 0\n"},
      {"--measure 10,10/13,14 --unit-length 2", "point2point 10\nseg2seg-c 0\nseg2seg-max 0\n"},
      {"--measure 7,8/27,12 --pixels-per-unit 4", "point2point 5.099019514\nseg2seg-c 3.75\nseg2seg-max 6.25\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment " + image + " --fraction 0.5 " + c.Options);
    EXPECT_EQ(run.Status, 0) << c.Options << "\n" << run.Err;
    // Compares the whole output, so the distances must follow the counts with nothing added.
    EXPECT_EQ(run.Out, std::string(Counts) + c.Distances) << c.Options;
  }
}

TEST(CliUnits, TheScaleCalibratesTheReportAndOnlyACalibratedFeatureTable) {
  const std::string image = TwoSquaresBmp();
  const std::string report = TempPath("cli_units_report.txt"), pixels = TempPath("cli_units_pixels.txt"),
                    units = TempPath("cli_units_units.txt");
  // The area limit selects the squares, 100 pixels each, and leaves out the ground with its 600.
  const std::string common = "segment " + image + " --fraction 0.5 --select area:under:200 --shown 0,6,20 ";
  CliRun run = RunCli(common + "--unit-length 2 --report " + report + " --features " + pixels);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The squares are segments 1 and 2: Area 100 reads 400, Perimeter 40 reads 80, Blue stays.
  const std::vector<std::string> lines = Split(ReadWholeFile(report), '\n');
  // Fatal, because the fixed indexes below would otherwise read past the end of a shorter report.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "\t\t4.000000e+02\t2.000000e+02\t8.000000e+01\t") << "the means";
  EXPECT_EQ(lines[7], "1\t\t4.000000e+02\t2.000000e+02\t8.000000e+01\t");
  EXPECT_EQ(FeatureCell(ReadWholeFile(pixels), 1, FeatureArea), "100") << "the feature table stays in pixels";

  // Half a pixel per unit is the same scale as unit length 2, so this table must agree with the
  // report above: areas grow by 4, lengths by 2.
  run = RunCli(common + "--pixels-per-unit 0.5 --calibrated --features " + units);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string table = ReadWholeFile(units);
  EXPECT_EQ(FeatureCell(table, 1, FeatureArea), "400");
  EXPECT_EQ(FeatureCell(table, 1, FeaturePerimeter), "80");
  EXPECT_EQ(FeatureCell(table, 1, FeatureBlueMean), "200");
  // A ratio of lengths has no unit, so the calibrated cell must equal the one in the first run's
  // pixel table.
  EXPECT_EQ(FeatureCell(table, 1, FeatureAspect), FeatureCell(ReadWholeFile(pixels), 1, FeatureAspect));
}

// Positions count from 0, so in the 40 x 20 image column 40 and row 20 are the first ones outside.
// One case puts the bad position first and the other second, so both picks are checked.
TEST(CliUnits, BadScalesAndPicksAreRefusedWithAMessage) {
  const std::string image = TwoSquaresBmp();
  const struct {
    const char* Options;
    const char* Message;
  } cases[] = {
      {"--unit-length 0", "--unit-length needs a number above 0, not \"0\""},
      {"--unit-length -2", "--unit-length needs a number above 0"},
      {"--pixels-per-unit inf", "--pixels-per-unit needs a number above 0"},
      {"--unit-length 2 --pixels-per-unit 3", "both set the scale"},
      {"--calibrated=yes", "--calibrated takes no value"},
      {"--measure 1,2", "--measure needs two positions X,Y/X,Y"},
      {"--measure 1,2/3", "--measure needs two positions X,Y/X,Y"},
      {"--measure 40,0/0,0", "--measure position 40,0 is outside the 40 x 20 image"},
      {"--measure 0,0/0,20", "--measure position 0,20 is outside the 40 x 20 image"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment " + image + " " + c.Options);
    EXPECT_NE(run.Status, 0) << c.Options;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Options << ": " << run.Err;
    // A refusal must come before any distance is printed.
    EXPECT_EQ(run.Out.find("point2point"), std::string::npos) << c.Options;
  }
}

}  // namespace
