// tilvax-cli devices and grab, on this computer's own cameras and on the fake one.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

// Runs the command with TILVAX_FAKE_CAMERA set (or unset) for it alone.
class CliCamera : public testing::Test {
 protected:
  // The variable belongs to the test process and is inherited by each command it starts, so it
  // would otherwise reach later tests.
  void TearDown() override { unsetenv("TILVAX_FAKE_CAMERA"); }
  // The last argument allows overwriting, so one test can switch files between runs. Several files
  // are separated by a colon.
  static void Fake(const std::string& files) { setenv("TILVAX_FAKE_CAMERA", files.c_str(), 1); }
};

// Looks only for the nodes /dev/video0 to /dev/video9. Any such node counts, whether or not it can
// deliver a picture.
bool ComputerHasACamera() {
  for (int n = 0; n < 10; ++n)
    if (std::filesystem::exists("/dev/video" + std::to_string(n))) return true;
  return false;
}

TEST_F(CliCamera, WithoutACameraDevicesAndGrabExitWithTwo) {
  if (ComputerHasACamera()) GTEST_SKIP() << "this computer has a video device";
  for (const std::string& args : {std::string("devices"), "grab '" + TempPath("cli_nocam.bmp") + "'"}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << args;
    EXPECT_EQ(run.Err, "no camera found\n") << args;
    EXPECT_EQ(run.Out, "") << args;
  }
  // The refused grab must not leave an empty output file behind.
  EXPECT_FALSE(std::filesystem::exists(TempPath("cli_nocam.bmp")));
}

TEST_F(CliCamera, DevicesListsTheFakeCameraAndAnEmptyListIsNoCamera) {
  Fake(TestDataPath("chelsea.bmp"));
  CliRun run = RunCli("devices");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "0 /dev/video0 Fake camera\n");
  // Set but empty is not the same as unset: the fake camera list then has no entries, and the
  // computer's own cameras are not listed in its place.
  Fake("");
  run = RunCli("devices");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "no camera found\n");
}

TEST_F(CliCamera, GrabWritesTheLastOfItsFramesAsABmp) {
  const std::string out = TempPath("cli_grab.bmp");
  Fake(TestDataPath("chelsea.bmp"));
  // Asks for three frames although only one file is given, so that picture has to serve for all of
  // them.
  CliRun run = RunCli("grab '" + out + "' --frames 3 --device 0");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string written = ReadWholeFile(out), photo = ReadWholeFile(TestDataPath("chelsea.bmp"));
  ASSERT_EQ(written.size(), photo.size());
  // Skips the 14-byte file header and the 40-byte info header, whose fields may differ between
  // writers.
  EXPECT_EQ(written.substr(54), photo.substr(54)) << "the same pixels after the headers";
  // Removed so that the check at the end of the test shows that none of the refused runs wrote the
  // file.
  std::filesystem::remove(out);

  Fake(TestDataPath("chelsea.bmp") + ":" + TestDataPath("coffee.bmp"));
  run = RunCli("grab '" + out + "'");
  EXPECT_EQ(run.Status, 2) << "a camera delivers frames of one size";
  EXPECT_NE(run.Err.find("coffee.bmp"), std::string::npos) << run.Err;

  Fake(TestDataPath("chelsea.bmp"));

  run = RunCli("grab '" + out + "' --device 1");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "There is no camera number 1\n");
  // Malformed arguments exit with 1, while a well-formed request that the camera cannot meet exits
  // with 2.
  for (const char* bad : {"--frames 0", "--device x", "--colour"}) {
    run = RunCli("grab '" + out + "' " + bad);
    EXPECT_EQ(run.Status, 1) << bad;
  }
  Fake(TestDataPath("SOURCES.md"));
  run = RunCli("grab '" + out + "'");
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("SOURCES.md is not a 24-bit BMP file"), std::string::npos) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
