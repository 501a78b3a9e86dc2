// tilvax-cli segment --features NAME.csv, read back by Python's csv module.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/test_support.h"

namespace {

// The shell runs this string, so both paths are single-quoted to survive spaces, while the segment
// count goes in bare as the last argument.
std::string CheckerCommand(const std::string& table, const std::string& segments) {
  return "python3 '" + std::string(TILVAX_TEST_DATA) + "/../check_features_csv.py' '" + table + "' " + segments;
}

TEST(FeaturesCsvCommand, APhotosTableParsesAsCsvWithSnakeCaseNames) {
  const struct {
    const char* Name;
    const char* Options;
  } cases[] = {{"coffee.csv", "--fraction 0.3"},
               {"coffee.CSV", "--method watershed"},
               {"coffee-units.csv", "--fraction 0.3 --unit-length 0.25 --calibrated"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string table = TempPath(c.Name), out = TempPath("csv_check.txt");
    const CliRun run = RunCli("segment '" + TestDataPath("coffee.bmp") + "' " + c.Options + " --features '" + table + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Standard output must open with a nine-character label; what follows it, up to the first
    // newline, is the segment count.
    const std::string segments = run.Out.substr(9, run.Out.find('\n') - 9);
    // The checker's exit status decides the result, and its redirected standard output becomes the
    // failure message.
    EXPECT_EQ(std::system((CheckerCommand(table, segments) + " > '" + out + "'").c_str()), 0) << ReadWholeFile(out);
    // The 23 characters compared stop partway through the fourth column name.
    EXPECT_EQ(ReadWholeFile(table).substr(0, 23), "index,area,row_mean,col");
    for (const std::string& path : {table, out}) std::remove(path.c_str());
  }
}

}  // namespace
