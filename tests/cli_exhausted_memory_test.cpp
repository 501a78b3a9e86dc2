// tilvax-cli when memory or threads run out under it: one line and exit status 2 rather than
// an abort, no output left half-written, and without threads the same answer from one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/bmp_writer.h"
#include "tests/child_cli.h"
#include "tests/test_support.h"

namespace {

std::string NoiseImage(const std::string& name, std::uint32_t side) {
  const std::string file = TempPath(name);
  std::vector<std::uint8_t> rows(std::size_t{3} * side * side);
  std::mt19937 random(side);
  for (std::uint8_t& byte : rows) byte = std::uint8_t(random());
  WriteBmp24(file, rows.data(), side, side);
  return file;
}

class CliExhausted : public testing::Test {
 protected:
  void SetUp() override {
    if (AddressSanitized()) GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  }
};

// 200 MB of address space hold the program and the image of 2000 x 2000 pixels, not its
// analysis (which needs about 320 MB). The outputs named keep what they held.
TEST_F(CliExhausted, MemoryRunningOutIsOneLineAndExitTwo) {
  const std::string image = NoiseImage("exhausted_noise.bmp", 2000);
  const std::string features = TempPath("exhausted_features.txt"), labels = TempPath("exhausted_labels.bin");
  std::ofstream(features) << "an older table\n";
  std::ofstream(labels) << "older labels";
  ChildLimits limits;
  limits.AddressSpace = rlim_t{200} << 20;
  const ChildRun run =
      RunLimitedCli({"segment", image, "--fraction", "0.5", "--features", features, "--labels", labels}, limits);
  EXPECT_EQ(run.Signal, 0) << run.Err;
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  EXPECT_EQ(run.Err, "segment: out of memory; the outputs not yet written are left as they were\n");
  EXPECT_EQ(ReadWholeFile(features), "an older table\n");
  EXPECT_EQ(ReadWholeFile(labels), "older labels");
  for (const std::string& name : {image, features, labels}) std::remove(name.c_str());
}

// A thread's stack as large as the whole address space allowed: no band thread can start,
// and the bands run on the calling thread with the same result.
TEST_F(CliExhausted, ThreadsThatCannotStartLeaveTheBandsToTheCallingThread) {
  const std::string image = NoiseImage("exhausted_threads.bmp", 1024);
  const std::vector<std::string> args = {"segment", image, "--method", "edgedif", "--labels"};
  const std::string free = TempPath("threads_free.bin"), limited = TempPath("threads_limited.bin");
  std::vector<std::string> freeArgs = args, limitedArgs = args;
  freeArgs.push_back(free);
  limitedArgs.push_back(limited);
  const ChildRun reference = RunLimitedCli(freeArgs, {});
  ASSERT_EQ(reference.Status, 0) << reference.Err;
  ChildLimits limits;
  limits.Stack = rlim_t{1} << 30;
  limits.AddressSpace = rlim_t{900} << 20;
  const ChildRun run = RunLimitedCli(limitedArgs, limits);
  EXPECT_EQ(run.Signal, 0) << run.Err;
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, reference.Out);
  EXPECT_TRUE(ReadWholeFile(limited) == ReadWholeFile(free)) << "the labels differ";
  for (const std::string& name : {image, free, limited}) std::remove(name.c_str());
}

// The camera's capture thread cannot start either: the grab fails with the reason.
TEST_F(CliExhausted, ACameraWhoseThreadCannotStartIsARefusal) {
  setenv("TILVAX_FAKE_CAMERA", TestDataPath("chelsea.bmp").c_str(), 1);
  ChildLimits limits;
  limits.Stack = rlim_t{1} << 30;
  limits.AddressSpace = rlim_t{900} << 20;
  const std::string out = TempPath("exhausted_grab.bmp");
  const ChildRun run = RunLimitedCli({"grab", out}, limits);
  unsetenv("TILVAX_FAKE_CAMERA");
  EXPECT_EQ(run.Signal, 0) << run.Err;
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(run.Err, "The camera's thread could not be started\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
