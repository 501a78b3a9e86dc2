// Acquire Repeat with the fake camera: frames arrive as events, so the program keeps
// answering during the run; Escape or closing the document ends it.
#include <QElapsedTimer>
#include <QTimer>

#include "document/camera_capture.h"
#include "operations/acquire.h"
#include "tests/camera_test_support.h"
#include "tests/gui/gui_fixture.h"
#include "ui/acquire_repeat_qt.h"
#include "ui/command_ids.h"

namespace {

// Runs the Acquire Repeat command on a fake camera whose shared state the tests both set up and
// read back. The fixture installs the fake before the window exists, opens a document of the same
// size as the frames, and undoes the installation afterwards. Each test then sends the command,
// pumps the event loop by hand and compares the grab count, the status text and the document with
// what the run should have left.
constexpr int Side = 48;

class AcquireRepeatTest : public GuiTest {
 protected:
  void SetUp() override {
    ForgetCameraDriverList();
    fake->Devices = {{0, "cam"}};
    // The seven frames differ by 30 in their pattern value, from 0 to 180, so a pixel tells which
    // frame is shown.
    for (int i = 0; i < 7; ++i) fake->Frames.push_back(PatternFrame(Side, Side, std::uint8_t(30 * i)));
    SetCameraBackendFactory(MakeFakeCameraFactory(fake));
    GuiTest::SetUp();
    frame = Open(SquaresImage("repeat.bmp", Side, Side));
    ASSERT_TRUE(frame);
  }
  // The window goes first, while the fake factory is still installed; only then are the factory
  // and the remembered driver list dropped for the next test.
  void TearDown() override {
    GuiTest::TearDown();
    SetCameraBackendFactory({});
    ForgetCameraDriverList();
  }
  // Lets the event loop run until the run is over (or 20 s have passed).
  static void WaitForTheEnd() {
    QElapsedTimer clock;
    clock.start();
    while (CAcquireRepeat::Running() && clock.elapsed() < 20000) QApplication::processEvents();
  }

  std::shared_ptr<FakeCameraState> fake = std::make_shared<FakeCameraState>();
  CChildFrame* frame = nullptr;
};

TEST_F(AcquireRepeatTest, AHundredFramesArriveWhileTheEventLoopKeepsRunning) {
  int ticksDuringTheRun = 0;
  QTimer other;
  QObject::connect(&other, &QTimer::timeout, [&] {
    // Ticks count only once a frame has been shown, since a tick before that would not prove that
    // events are handled between frames.
    if (CAcquireRepeat* run = CAcquireRepeat::Running(); run && run->Run().FramesShown > 0) ++ticksDuringTheRun;
  });
  other.start(0);
  Frame()->RouteCommand(CmdAquireRepeat);
  CAcquireRepeat* run = CAcquireRepeat::Running();
  ASSERT_TRUE(run) << "the command returns with the run still going";
  EXPECT_LT(run->Run().FramesShown, AcquireRepeatFrames);
  // Taken after the command returned, so the difference checked below covers the grabs the event
  // loop drives.
  const int grabsAtStart = fake->GrabCount;
  Frame()->RouteCommand(CmdAquireRepeat);
  EXPECT_EQ(CAcquireRepeat::Running(), run) << "a second run is not started";
  WaitForTheEnd();
  ASSERT_FALSE(CAcquireRepeat::Running());
  EXPECT_GT(ticksDuringTheRun, 0) << "another timer fired between frames";
  EXPECT_EQ(fake->GrabCount - grabsAtStart, AcquireRepeatFrames);
  EXPECT_EQ(Frame()->StatusText(), "Frame 100 of 100");
  // The document shows the last frame delivered.
  const Segmenter& s = frame->View()->Document()->Seg;
  // The fake cycles through its frames: after 100 grabs the last index is 99 % 7 = 1, so the first
  // pixel's red byte is 30.
  const int last = (fake->GrabCount - 1) % int(fake->Frames.size());
  EXPECT_EQ(s.PackedImage[2], 30 * last);
  EXPECT_GT(s.SegmentCount, 0u);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(AcquireRepeatTest, EscapeStopsTheRunEarly) {
  Frame()->RouteCommand(CmdAquireRepeat);
  CAcquireRepeat* run = CAcquireRepeat::Running();
  ASSERT_TRUE(run);
  while (CAcquireRepeat::Running() && run->Run().FramesShown < 3) QApplication::processEvents();
  // The loop above also ends when the run does, so this makes sure that Escape has a run to stop.
  ASSERT_TRUE(CAcquireRepeat::Running());
  QTest::keyClick(frame->View(), Qt::Key_Escape);
  EXPECT_FALSE(CAcquireRepeat::Running());
  const int grabs = fake->GrabCount;
  // Gives a grab that was still queued the time to show itself in the count.
  QTest::qWait(50);
  EXPECT_EQ(fake->GrabCount, grabs) << "no frame after Escape";
  EXPECT_LT(grabs, AcquireRepeatFrames);
}

TEST_F(AcquireRepeatTest, ClosingTheDocumentStopsTheRun) {
  Frame()->RouteCommand(CmdAquireRepeat);
  ASSERT_TRUE(CAcquireRepeat::Running());
  frame->close();
  EXPECT_FALSE(CAcquireRepeat::Running());
  // From here on the test reads only the fake, not the closed frame.
  const int grabs = fake->GrabCount;
  QTest::qWait(50);
  EXPECT_EQ(fake->GrabCount, grabs);
  EXPECT_LT(grabs, AcquireRepeatFrames);
}

TEST_F(AcquireRepeatTest, WithoutACameraTheStatusBarSaysSoAndNothingRuns) {
  fake->Devices.clear();
  const std::vector<std::uint8_t> before = frame->View()->Document()->BitmapBlock;
  Frame()->RouteCommand(CmdAquireRepeat);
  EXPECT_FALSE(CAcquireRepeat::Running());
  EXPECT_EQ(Frame()->StatusText(), "No camera found");
  Frame()->RouteCommand(CmdAquire);
  EXPECT_EQ(Frame()->StatusText(), "No camera found");
  EXPECT_EQ(frame->View()->Document()->BitmapBlock, before);
  EXPECT_TRUE(Messages.empty());
}

}  // namespace
