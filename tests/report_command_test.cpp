// tilvax-cli segment --report and --shown, run as a separate process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "model/segment_features.h"
#include "tests/test_support.h"

namespace {

// The "selected K" line of the command's output.
unsigned SelectedCount(const std::string& out) {
  // The match starts at the newline before the word, so the number begins 10 characters on: the
  // newline, eight letters and a space. strtoul stops at the first character that is not a digit.
  const std::size_t at = out.find("\nselected ");
  return at == std::string::npos ? 0u : unsigned(std::strtoul(out.c_str() + at + 10, nullptr, 10));
}

std::string CheckerCommand(const std::string& report, unsigned selected, int features) {
  // The shell returns the script's exit status, so 0 means the report passed. Only standard output
  // is dropped; the script's error messages still reach the test log. The single quotes keep
  // spaces in paths intact but would break on a path holding a quote.
  return "python3 '" + std::string(TILVAX_TEST_DATA) + "/../check_report_tsv.py' '" + report + "' " +
         std::to_string(selected) + " " + std::to_string(features) + " >/dev/null";
}

TEST(ReportCommand, APhotosReportParsesAsTabSeparatedRowsOfFloats) {
  const std::string report = TempPath("coffee_report.txt");
  const struct {
    const char* Shown;
    // The number of feature columns the checker is told to expect: 34 for all, 2 for the list
    // 20,0.
    int Features;
  } cases[] = {{"", 3}, {" --shown all", 34}, {" --shown=20,0", 2}};
  for (const auto& c : cases) {
    // Without this, a run that wrote nothing could pass on the file left by the previous case.
    std::remove(report.c_str());
    const CliRun run = RunCli("segment '" + TestDataPath("coffee.bmp") + "' --fraction 0.45 --select area:over:100 --report '" +
                              report + "'" + c.Shown);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const unsigned selected = SelectedCount(run.Out);
    ASSERT_GT(selected, 1u) << run.Out;
    EXPECT_EQ(std::system(CheckerCommand(report, selected, c.Features).c_str()), 0) << c.Shown;
  }
  std::remove(report.c_str());
}

// An honest report of no segments: the header line of the shown features alone, written over
// whatever an earlier run left there, as the code files are written with no segments in them.
TEST(ReportCommand, NothingSelectedWritesTheHeaderLineAlone) {
  const std::string report = TempPath("no_selection_report.txt");
  const struct {
    const char* Shown;
    // Indices in column order, which is ascending even where the option names 20 before 0.
    std::vector<int> Features;
  } cases[] = {{"", {6, 7, 8}}, {" --shown=20,0", {0, 20}}};
  for (const auto& c : cases) {
    std::ofstream(report) << "#\t\tArea              \t\n7\t\t1.000000e+00\t\n";  // another run's report
    const CliRun run =
        RunCli("segment '" + TestDataPath("coffee.bmp") + "' --fraction 0.45 --report '" + report + "'" + c.Shown);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(SelectedCount(run.Out), 0u) << run.Out;
    std::string header = "#\t\t";
    // A tab follows every name, the last included, so the header ends in a tab and a newline.
    for (const int k : c.Features) (header += FeatureNames[k]) += '\t';
    EXPECT_EQ(ReadWholeFile(report), header + "\n") << c.Shown;
  }
  std::remove(report.c_str());
}

TEST(ReportCommand, BadFeatureListsAndFailedWritesAreRefused) {
  const std::string image = ShellQuoted(TestDataPath("coffee.bmp"));
  // In turn: one past the last index, an empty item, an empty list, a negative number and a name.
  for (const char* shown : {"34", "6,,7", "", "-1", "area"}) {
    const CliRun run = RunCli("segment " + image + " --shown '" + shown + "'");
    EXPECT_EQ(run.Status, 1) << shown;
    EXPECT_NE(run.Err.find("--shown needs feature indices 0 to 33 separated by commas, or all"), std::string::npos) << run.Err;
  }
  // The skip leaves the test here, after the list cases have already run.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // This device opens normally and fails on writing, as a full disk does.
  const CliRun full = RunCli("segment " + image + " --select area:over:0 --report /dev/full");
  EXPECT_EQ(full.Status, 2);
  EXPECT_NE(full.Err.find("segment: cannot write /dev/full"), std::string::npos) << full.Err;
}

}  // namespace
