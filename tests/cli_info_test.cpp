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
  EXPECT_EQ(pairs.size(), 5u) << run.Out;
  EXPECT_EQ(pairs["width"], "451");
  EXPECT_EQ(pairs["height"], "300");
  EXPECT_EQ(pairs["pixels"], "135300");
  const float lo = std::stof(pairs["decision-min"]), hi = std::stof(pairs["decision-max"]);
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(lo, hi);
  EXPECT_LE(hi, 255.0f) << "the range of the grey plane (B+G+R)/3 that Threshold cuts";
  EXPECT_GT(hi, 150.0f) << "the cat's light fur";
}

TEST(CliInfo, ARefusedFileExitsWithTwoAndTheMessageText) {
  BmpLayout notBmp;
  notBmp.BmType = false;
  CliRun run = RunCli("info '" + WriteTempFile("cli_not.bmp", MakeBmpFile(notBmp)) + "'");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, UnsupportedFormatText);
  EXPECT_EQ(run.Out, "");

  BmpLayout eightBit;
  eightBit.BitCount = 8;
  run = RunCli("info '" + WriteTempFile("cli_8.bmp", MakeBmpFile(eightBit)) + "'");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, ColourDepthText);

  BmpLayout huge;
  huge.Width = huge.Height = 100000, huge.StoredRows = 1;
  run = RunCli("info '" + WriteTempFile("cli_huge.bmp", MakeBmpFile(huge)) + "'");
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("too large"), std::string::npos) << run.Err;

  run = RunCli("info '" + testing::TempDir() + "tilvax_cli_missing.bmp'");
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("cannot read"), std::string::npos) << run.Err;
}

TEST(CliVersion, PrintsTheNameAndVersionAndExits) {
  const CliRun run = RunCli("--version");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, std::string("tilvax-cli ") + TILVAX_VERSION + "\n");
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(RunCli("--version extra").Status, 1);
}

TEST(CliInfo, UsageErrorsExitWithOne) {
  for (const char* arguments : {"", "info", "info a.bmp b.bmp", "no-such-command x"}) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.Status, 1) << "'" << arguments << "'";
    EXPECT_NE(run.Err.find("usage"), std::string::npos) << "'" << arguments << "'";
  }
}

}  // namespace
