// Runs the real tilvax-cli binary.
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>

#include "document/bmp_reader.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Runs the info and --version commands and compares their exit status and text: 0 for success, 1
// for wrong usage, 2 for a file that cannot be read. Pairs splits info's output at white space
// into names and values, so that single values can be looked up; a repeated name keeps its last
// value. The refusal test writes its own faulty bitmaps and expects the error text to match in
// full.
std::map<std::string, std::string> Pairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  std::istringstream lines(text);
  std::string name, value;
  while (lines >> name >> value) pairs[name] = value;
  return pairs;
}

TEST(CliInfo, PrintsTheSizeAndTheThresholdRangeOfAPhotograph) {
  const CliRun run = RunCli("info '" + TestDataPath("chelsea.bmp") + "'");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  std::map<std::string, std::string> pairs = Pairs(run.Out);
  // The count comes before the lookups because operator[] adds any missing name with an empty
  // value.
  EXPECT_EQ(pairs.size(), 5u) << run.Out;
  EXPECT_EQ(pairs["width"], "451");
  EXPECT_EQ(pairs["height"], "300");
  // 451 * 300 = 135300.
  EXPECT_EQ(pairs["pixels"], "135300");
  const float lo = std::stof(pairs["decision-min"]), hi = std::stof(pairs["decision-max"]);
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(lo, hi);
  EXPECT_LE(hi, 255.0f) << "the range of the grey plane (B+G+R)/3 that Threshold cuts";
  EXPECT_GT(hi, 150.0f) << "the cat's light fur";
}

// A terminal gets one line, never the message box's text.
TEST(CliInfo, ARefusedFileExitsWithTwoAndOneLineNamingTheFileAndTheReason) {
  BmpLayout notBmp;
  notBmp.BmType = false;
  BmpLayout deep;
  deep.BitCount = 64;
  BmpLayout huge;
  // Only one row is stored, so the file stays small although its header claims 100000 x 100000
  // pixels.
  huge.Width = huge.Height = 100000, huge.StoredRows = 1;
  const struct { const char* Name; std::string Path, Reason; } cases[] = {
      {"not an image", WriteTempFile("cli_not.bmp", MakeBmpFile(notBmp)),
       "it is not a BMP, PNG, JPEG, TIFF, WebP, GIF or HEIF file"},
      {"64 bits", WriteTempFile("cli_64.bmp", MakeBmpFile(deep)), "its colour depth is not one Tilvax reads"},
      {"too large", WriteTempFile("cli_huge.bmp", MakeBmpFile(huge)),
       "the bitmap of 100000 x 100000 pixels is too large to open"},
      {"missing", testing::TempDir() + "tilvax_cli_missing.bmp", "there is no such file"},
      {"a folder", TempFolder(), "it is a folder"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("info " + ShellQuoted(c.Path));
    EXPECT_EQ(run.Status, 2) << c.Name;
    EXPECT_EQ(run.Err, "tilvax-cli: " + c.Path + ": cannot read this image: " + c.Reason + "\n") << c.Name;
    EXPECT_EQ(run.Out, "") << c.Name;
  }
}

TEST(CliVersion, PrintsTheNameAndVersionAndExits) {
  const CliRun run = RunCli("--version");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, std::string("tilvax-cli ") + TILVAX_VERSION + "\n");
  EXPECT_EQ(run.Err, "");
  // An argument after --version is a usage error, not ignored.
  EXPECT_EQ(RunCli("--version extra").Status, 1);
}

TEST(CliInfo, UsageErrorsExitWithOne) {
  // No command, info without a file, info with two files, and an unknown command. An unreadable
  // file would end with 2, so status 1 shows that the arguments themselves were refused.
  for (const char* arguments : {"", "info", "info a.bmp b.bmp", "no-such-command x"}) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.Status, 1) << "'" << arguments << "'";
    EXPECT_NE(run.Err.find("usage"), std::string::npos) << "'" << arguments << "'";
  }
}

}  // namespace
