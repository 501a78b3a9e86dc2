// The fake camera's files are read as File > Open reads a file: only regular files, the
// headers first, then only the bytes the rows need, from where the file header says they are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child_cli.h"
#include "tests/test_support.h"

namespace {

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) bytes[at + k] = std::uint8_t(v >> (8 * k));
}

// A 24-bit BMP of width x height whose rows start `gap` bytes after the headers, the gap
// filled with bytes no pixel has; the pixels count up from 1.
std::string WriteBmpWithGap(const std::string& name, std::uint32_t width, std::uint32_t height, std::size_t gap) {
  const std::size_t stride = 3 * std::size_t{width} + (width & 3);
  std::vector<std::uint8_t> bytes(54 + gap + stride * height, 0);
  bytes[0] = 'B', bytes[1] = 'M';
  Put32(bytes, 2, std::uint32_t(bytes.size()));
  Put32(bytes, 10, std::uint32_t(54 + gap));
  Put32(bytes, 14, 40);
  Put32(bytes, 18, width);
  Put32(bytes, 22, height);
  bytes[26] = 1, bytes[28] = 24;
  for (std::size_t k = 54; k < 54 + gap; ++k) bytes[k] = 0xEE;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < 3 * std::size_t{width}; ++x)
      bytes[54 + gap + stride * y + x] = std::uint8_t(1 + (x + 3 * width * y) % 200);
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

class FakeCameraFiles : public testing::Test {
 protected:
  void TearDown() override { unsetenv("TILVAX_FAKE_CAMERA"); }
  static void Fake(const std::string& files) { setenv("TILVAX_FAKE_CAMERA", files.c_str(), 1); }
  // Reading a whole device or a huge file would take the test's memory, not only the child's.
  static ChildLimits Memory() {
    ChildLimits limits;
    if (!AddressSanitized()) limits.AddressSpace = rlim_t{1} << 30;
    return limits;
  }
};

TEST_F(FakeCameraFiles, WhatIsNoRegularFileIsRefusedWithAMessage) {
  const std::string folder = TempPath("fake_camera_folder");
  std::filesystem::create_directories(folder);
  for (const std::string& path : {folder, std::string("/dev/zero")}) {
    Fake(path);
    for (const std::string& command : {std::string("devices"), std::string("grab")}) {
      std::vector<std::string> args = {command};
      if (command == "grab") args.push_back(TempPath("fake_camera_never.bmp"));
      const ChildRun run = RunLimitedCli(args, Memory());
      EXPECT_EQ(run.Signal, 0) << path << " " << command << ": " << run.Err;
      EXPECT_EQ(run.Status, 2) << path << " " << command;
      EXPECT_EQ(run.Err, "tilvax-cli: TILVAX_FAKE_CAMERA: " + path + " is not a regular file\n") << path;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(TempPath("fake_camera_never.bmp")));
}

TEST_F(FakeCameraFiles, AFrameHasThePixelsOpenReadsAfterAGap) {
  const std::string image = WriteBmpWithGap("fake_camera_gap.bmp", 5, 3, 22);
  const std::string opened = TempPath("fake_camera_opened.bmp"), grabbed = TempPath("fake_camera_grabbed.bmp");
  ASSERT_EQ(RunCli("segment " + ShellQuoted(image) + " --write-image " + ShellQuoted(opened)).Status, 0);
  Fake(image);
  const CliRun run = RunCli("grab " + ShellQuoted(grabbed));
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string frame = ReadWholeFile(grabbed);
  EXPECT_EQ(frame, ReadWholeFile(opened));
  EXPECT_EQ(frame.find('\xEE'), std::string::npos) << "the gap was taken for pixels";
}

// A small picture in a file that is mostly a hole: only its rows are read.
TEST_F(FakeCameraFiles, AHugeFileCostsOnlyItsRows) {
  if (AddressSanitized()) GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  const std::string image = WriteBmpWithGap("fake_camera_sparse.bmp", 4, 4, 0);
  ASSERT_EQ(truncate(image.c_str(), off_t{3} << 30), 0);  // 3 GiB, nearly all of it a hole
  Fake(image);
  const std::string grabbed = TempPath("fake_camera_sparse_grabbed.bmp");
  const ChildRun run = RunLimitedCli({"grab", grabbed}, Memory());
  EXPECT_EQ(run.Signal, 0) << run.Err;
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadWholeFile(grabbed).size(), 54u + 4 * 12);
  std::filesystem::remove(image);
}

}  // namespace
