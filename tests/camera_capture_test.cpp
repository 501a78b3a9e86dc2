// The camera object with the fake back end: opening, the device list, grabbing into blocks
// and shutdown with a device that hangs.
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

#include "document/bmp_reader.h"
#include "document/camera_capture.h"
#include "tests/camera_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses CameraCapture directly, without a document: opening a device by its place in the list,
// grabbing frames into bitmap blocks, recording errors and shutting down. The fake's state decides
// what the device does and counts finds, opens, grabs and closes, which is how the tests see reuse
// and clean-up. A capture thread can outlive its camera object, so that state is held by shared
// pointer. The device list is kept between camera objects and is forgotten before and after each
// test.
class CameraCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetCameraDriverList();
    // The device numbers differ from the list positions 0 and 1, so mixing up the two would show.
    fake->Devices = {{3, "first"}, {5, "second"}};
    fake->Frames = {PatternFrame(5, 3, 100), PatternFrame(5, 3, 200)};
  }
  void TearDown() override {
    // A thread still stuck in a grab is let go first, so that it can end.
    fake->ReleaseStuckGrabs();
    ForgetCameraDriverList();
  }
  std::shared_ptr<FakeCameraState> fake = std::make_shared<FakeCameraState>();
};

TEST_F(CameraCaptureTest, GrabbedFramesAreBitmapBlocksTheLoaderTakes) {
  CameraCapture camera(MakeFakeCameraFactory(fake));
  ASSERT_TRUE(camera.OpenCamera(1)) << camera.ErrorText;
  EXPECT_EQ(camera.ConnectedDriver, 1);
  EXPECT_EQ(fake->OpenDevice, 5) << "position 1 of the list is device 5";
  // Three grabs from two frames: the fake starts again with the first.
  for (int seed : {100, 200, 100}) {
    std::vector<std::uint8_t> block;
    std::uint32_t size = 0;
    ASSERT_TRUE(camera.GrabFrame(block, &size)) << camera.ErrorText;
    EXPECT_EQ(size, block.size());
    // 40 header bytes and three rows of 16 make 88.
    EXPECT_EQ(block.size(), 40u + 3 * 16) << "rows of 15 bytes padded to 16";
    BitmapLayout layout;
    // This check and LocatePixelRows give a value that tests false when the block is accepted.
    ASSERT_FALSE(CheckInfoHeader(block));
    ASSERT_EQ(ReadBitmapInfo(block)->BitCount, 24);
    ASSERT_FALSE(LocatePixelRows(block, layout));
    for (std::uint32_t y = 0; y < 3; ++y)
      for (std::uint32_t x = 0; x < 5; ++x) {
        // The pattern stores x in blue, y in green and the seed in red, so a swapped axis, row
        // order or channel, or a stale frame, fails here.
        const std::uint8_t* p = StoredPixel(block, 40, 5, 3, x, y);
        ASSERT_EQ(p[0], x);
        ASSERT_EQ(p[1], y);
        ASSERT_EQ(p[2], seed);
      }
  }
  EXPECT_EQ(fake->OpenCount, 1) << "grabs reuse the open device";
  camera.ShutdownCamera();
  EXPECT_EQ(fake->CloseCount, 1);
  EXPECT_FALSE(camera.IsOpen());
  // Shutdown also puts the stored format back to its default.
  EXPECT_EQ(camera.VideoFormat, VideoFormatHeader{});
}

TEST_F(CameraCaptureTest, TheDeviceListIsFilledOncePerRun) {
  CameraCapture camera(MakeFakeCameraFactory(fake));
  ASSERT_TRUE(camera.OpenCamera(0));
  fake->Devices.clear();  // unplugged: not noticed until the next run
  // Position 1 is still found in the remembered list although the fake no longer reports any
  // device, and FindCount stays at 1.
  ASSERT_TRUE(camera.OpenCamera(1)) << camera.ErrorText;
  EXPECT_EQ(fake->FindCount, 1);
  EXPECT_EQ(CameraDriverList().size(), 2u);
  EXPECT_TRUE(camera.ConnectDriver(1)) << "the connected one again";
  // One open for each OpenCamera call; connecting the driver already in use adds none.
  EXPECT_EQ(fake->OpenCount, 2);
}

TEST_F(CameraCaptureTest, FailedOpensRecordWhyAndLeaveTheStartState) {
  struct Case {
    std::vector<CameraDeviceInfo> Devices;
    std::string OpenError;
    int Position, Code;
    std::string Text;
  };
  // Code 20 covers a position with no camera behind it, code 1 a device that failed to open, whose
  // own text is passed on unchanged.
  const Case cases[] = {
      {{}, "", 0, 20, NoCameraFoundText},
      {{{0, "cam"}}, "", 3, 20, "There is no camera number 3"},
      {{{0, "cam"}}, "/dev/video0: open: Device or resource busy", 0, 1, "/dev/video0: open: Device or resource busy"},
  };
  for (const Case& c : cases) {
    // Without this the later cases would still see the empty list of the first one.
    ForgetCameraDriverList();
    fake->Devices = c.Devices;
    fake->OpenError = c.OpenError;
    CameraCapture camera(MakeFakeCameraFactory(fake));
    EXPECT_FALSE(camera.OpenCamera(c.Position));
    EXPECT_EQ(camera.ErrorCode, c.Code) << c.Text;
    EXPECT_EQ(camera.ErrorText, c.Text);
    EXPECT_FALSE(camera.IsOpen());
    std::vector<std::uint8_t> block;
    EXPECT_FALSE(camera.GrabFrame(block)) << "every later grab fails";
    EXPECT_TRUE(block.empty());
  }
}

TEST_F(CameraCaptureTest, AFormatThatCannotBeConvertedIsRefusedAtOpenByName) {
  // Changed before the open, because the format is judged there.
  fake->Frames[0].Format.PixelFormat = FourCharacterCode('H', '2', '6', '4');
  CameraCapture camera(MakeFakeCameraFactory(fake));
  EXPECT_FALSE(camera.OpenCamera(0));
  EXPECT_NE(camera.ErrorText.find("H264"), std::string::npos) << camera.ErrorText;
  // The refusal rests on the reported format alone; no frame is fetched for it.
  EXPECT_EQ(fake->GrabCount, 0);
}

TEST_F(CameraCaptureTest, AGivenBlockIsFilledToItsSizeAndOneTooSmallForItsHeaderIsRefused) {
  CameraCapture camera(MakeFakeCameraFactory(fake));
  ASSERT_TRUE(camera.OpenCamera(0));
  // Room for the header and 20 of the 48 pixel bytes: the bottom row, stored first and 16 bytes
  // long, and 4 bytes of the row above.
  std::vector<std::uint8_t> small(40 + 20, 0xEE);
  ASSERT_TRUE(camera.GrabFrame(small)) << camera.ErrorText;
  EXPECT_EQ(small.size(), 60u);
  EXPECT_EQ(*StoredPixel(small, 40, 5, 3, 0, 2), 0) << "the bottom row arrived";
  // Pixel byte 19 is byte 3 of the second stored row, the blue of x = 1, so the fill value is
  // overwritten up to the very end.
  EXPECT_NE(small[59], 0xEE);

  // Fewer than the 40 bytes of the header, so the grab fails and leaves the block untouched.
  std::vector<std::uint8_t> tiny(30, 0xEE);
  // A start value that shows the failed grab writes 0 rather than leaving the size alone.
  std::uint32_t size = 99;
  EXPECT_FALSE(camera.GrabFrame(tiny, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(tiny, std::vector<std::uint8_t>(30, 0xEE));
  EXPECT_EQ(camera.ErrorCode, 1);
  EXPECT_TRUE(camera.IsOpen()) << "the camera itself is fine";
}

TEST_F(CameraCaptureTest, AHangingDeviceCostsOneGrabLimitAndShutdownReturnsWithinFiveSeconds) {
  fake->StuckGrab = true;
  // Held by pointer so that the destructor can be run and timed in the middle of the test.
  auto camera = std::make_unique<CameraCapture>(MakeFakeCameraFactory(fake));
  ASSERT_TRUE(camera->OpenCamera(0));
  std::vector<std::uint8_t> block;
  const auto grabStart = Clock::now();
  EXPECT_FALSE(camera->GrabFrame(block));
  // The limit of 2000 ms plus half a second for scheduling; the shutdown bound below adds the same
  // to five seconds.
  EXPECT_LT(Clock::now() - grabStart, std::chrono::milliseconds(2500));
  EXPECT_EQ(camera->ErrorText, "The camera delivered no frame within 2000 ms");

  const auto shutdownStart = Clock::now();
  camera.reset();  // shutdown with the capture thread still inside the device
  EXPECT_LT(Clock::now() - shutdownStart, std::chrono::milliseconds(5500));
  EXPECT_EQ(fake->CloseCount, 0) << "the thread was left behind, not killed";
  fake->ReleaseStuckGrabs();  // the left thread now ends on its own and closes its device
  // The device is closed on the other thread, so this polls, for about two seconds at most (100
  // times 20 ms), and stops as soon as the close is counted.
  for (int i = 0; i < 100 && fake->CloseCount == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fake->CloseCount, 1);
}

TEST_F(CameraCaptureTest, ShutdownOfAnIdleCameraEndsItsThreadAtOnce) {
  CameraCapture camera(MakeFakeCameraFactory(fake));
  camera.ShutdownCamera();  // never opened: nothing to do
  ASSERT_TRUE(camera.OpenCamera(0));
  const auto start = Clock::now();
  camera.ShutdownCamera();
  // Well below the grab limit: a thread that is not inside the device has nothing to wait for.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(fake->CloseCount, 1);
}

}  // namespace
