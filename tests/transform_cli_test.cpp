// tilvax-cli segment's transform options, run as a separate process: the image written after
// them, the view's refusals as exit status 2, and the horizon of a photographed rectangle.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "tests/image_kit.h"
#include "tests/transform_fixture.h"

namespace {

// The crop arguments are left, top, width and height. Output pixel (12, 8) must therefore come
// from (3 + 12, 4 + 8) = (15, 12), and checking both extreme corners catches an offset or a size
// that is off by one.
TEST(TransformCommand, CropThenRotateByZeroWritesTheCroppedImage) {
  const std::string image = TempPath("cli_crop_in.bmp");
  ASSERT_TRUE(WriteColourBmp(image, 30, 20, DistinctColour));
  const std::string out = TempPath("cli_crop_out.bmp");
  // Rotating by 0 is allowed only before the crop: the crop comes second.
  const CliRun run = RunCli("segment " + image + " --rotate 0 --crop 3,4,13,9 --write-image " + out);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const BmpImage bmp = ReadBmp(out);
  ASSERT_EQ(bmp.Width, 13u);
  ASSERT_EQ(bmp.Height, 9u);
  EXPECT_EQ(bmp.At(0, 0), DistinctColour(3, 4));
  EXPECT_EQ(bmp.At(12, 8), DistinctColour(15, 12));
  std::remove(image.c_str());
  std::remove(out.c_str());
}

TEST(TransformCommand, RefusedTransformsExitWithStatusTwoAndSayWhy) {
  const std::string image = TempPath("cli_refuse.bmp");
  ASSERT_TRUE(WriteColourBmp(image, 24, 18, DistinctColour));
  // Each case pairs options with a fragment of the expected error text. The last crop would end at
  // column 10 + 20 = 30 of an image only 24 wide.
  const struct {
    const char* Options;
    const char* Says;
  } cases[] = {
      {"--crop 2,2,10,10 --rotate 15", "You cant rotate after cropping"},
      {"--crop 2,2,10,10 --warp 0,30,1", "You cant change the perspective after cropping"},
      {"--warp 0,0,1", "X = Y = 0"},
      {"--unwarp 0,30,0", "K must be"},
      {"--crop 10,0,20,5", "does not lie inside"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment " + image + " " + c.Options);
    EXPECT_EQ(run.Status, 2) << c.Options;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Options << ": " << run.Err;
    // A refusal must leave standard output empty, so that a reader of the results never sees a
    // partial report.
    EXPECT_EQ(run.Out, "") << c.Options;
  }
  // Malformed arguments, a missing third number or a fractional crop, give status 1, distinct from
  // the 2 of a well-formed transform that is refused.
  EXPECT_EQ(RunCli("segment " + image + " --warp 1,2").Status, 1);
  EXPECT_EQ(RunCli("segment " + image + " --crop 1.5,0,3,3").Status, 1);
  std::remove(image.c_str());
}

TEST(TransformCommand, EstimatesTheHorizonOfAWarpedRectangle) {
  const std::string flat = TempPath("cli_board.bmp");
  // A 200x150 board on a background of 20, in checks of ten pixels: (80, 40) gives 8 + 4, even, so
  // 190, and (90, 40) gives 13, odd, so 250.
  ASSERT_TRUE(WriteGreyBmp(flat, 360, 240, [](std::uint32_t x, std::uint32_t y) {
    const bool inside = x >= 80 && x < 280 && y >= 40 && y < 190;
    return std::uint8_t(!inside ? 20 : ((x / 10 + y / 10) % 2 ? 250 : 190));
  }));
  const std::string warped = TempPath("cli_board_warped.bmp");
  ASSERT_EQ(RunCli("segment " + flat + " --warp 40,260,1.3 --write-image " + warped).Status, 0);
  const CliRun run = RunCli("segment " + warped + " --fraction 0.2 --estimate-horizon 180,120");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::size_t at = run.Out.find("horizon ");
  ASSERT_NE(at, std::string::npos) << run.Out;
  // The 8 skips the word and its space, leaving the three numbers. If one fails to parse, its
  // variable is 0 and the comparison below fails.
  std::istringstream line(run.Out.substr(at + 8));
  double x = 0, y = 0, k = 0;
  line >> x >> y >> k;
  // The estimate should recover the three --warp values. The margins are 5% of 260 for both
  // coordinates and 5% of 1.3 for the last.
  EXPECT_NEAR(x, 40, 13);
  EXPECT_NEAR(y, 260, 13);
  EXPECT_NEAR(k, 1.3, 0.065);

  // The unwarped board seen straight on has parallel sides: no finite horizon.
  const CliRun straight = RunCli("segment " + flat + " --fraction 0.2 --estimate-horizon 180,120");
  EXPECT_EQ(straight.Status, 2);
  EXPECT_NE(straight.Err.find("no finite horizon"), std::string::npos) << straight.Err;
  // Column 400 lies outside the 360 columns, which is also refused with status 2.
  EXPECT_EQ(RunCli("segment " + flat + " --estimate-horizon 400,10").Status, 2);
  // A failed ASSERT returns before this point and leaves the temporary files behind.
  for (const std::string& path : {flat, warped}) std::remove(path.c_str());
}

}  // namespace
