// Acquire and the steps of Acquire Repeat with the fake camera, on a document opened from
// a file.
#include <gtest/gtest.h>
#include <memory>

#include "document/camera_capture.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/acquire.h"
#include "operations/document_commands.h"
#include "tests/camera_test_support.h"
#include "tests/test_support.h"

namespace {

// Drives Acquire and the repeat run against a scripted camera and checks outcomes, the document
// and the status bar. A test fills `fake` with devices and frames, calls Acquire, or
// StartAcquireRepeat and then AcquireRepeatStep, and reads the find, open and grab counts back
// from the same object, which the installed backend factory shares. Status texts gather in
// `shell`. The factory, the driver list and the open camera live outside the document, so SetUp
// and TearDown reset them; otherwise one test's camera could reach the next.
class AcquireTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    // A list remembered from an earlier test would spare the lookup, and the FindCount of 1
    // expected below would stay 0.
    ForgetCameraDriverList();
    SetCameraBackendFactory(MakeFakeCameraFactory(fake));
    ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath("coffee.bmp")));
  }
  void TearDown() override {
    // The open device is shut down before its factory is replaced, so the next test starts with
    // neither.
    ShutdownCameraAtExit();
    SetCameraBackendFactory({});
    ForgetCameraDriverList();
  }
  // Frames of the document's own size, so they only re-trace.
  void FramesOfTheDocumentsSize() {
    fake->Devices = {{0, "cam"}};
    fake->Frames = {PatternFrame(doc.Seg.Width, doc.Seg.Height, 10), PatternFrame(doc.Seg.Width, doc.Seg.Height, 20)};
  }

  RecordingShell shell;
  std::shared_ptr<FakeCameraState> fake = std::make_shared<FakeCameraState>();
  ClosingDoc doc;
};

TEST_F(AcquireTest, WithoutACameraNothingChangesTheStatusBarSaysSoAndTheOpenIsNotRetried) {
  const std::vector<std::uint8_t> before = doc.BitmapBlock;
  const auto segments = doc.Seg.SegmentCount;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(Acquire(doc), AcquireOutcome::NoFrame);
    EXPECT_EQ(doc.BitmapBlock, before);
    EXPECT_EQ(doc.Seg.SegmentCount, segments);
    ASSERT_EQ(shell.Statuses.size(), std::size_t(attempt));
    EXPECT_EQ(shell.Statuses.back(), "No camera found");
    EXPECT_TRUE(shell.Messages.empty()) << "no message box";
    // The count stays at 1 on the second attempt too: the empty result of the first lookup is
    // remembered, while the status text is given once per attempt.
    EXPECT_EQ(fake->FindCount, 1) << "attempt " << attempt;
  }
  fake->Devices = {{0, "cam"}};  // plugged in later: found only in the next run
  EXPECT_EQ(Acquire(doc), AcquireOutcome::NoFrame);
  EXPECT_EQ(fake->OpenCount, 0);
}

TEST_F(AcquireTest, TwoAcquiresReuseOneOpenDeviceAndKeepTheCalibration) {
  FramesOfTheDocumentsSize();
  // 2.5 differs from the 1.0 that a new geometry sets, so finding it unchanged shows that neither
  // frame reset the scale.
  doc.Seg.UnitLength = 2.5f;
  EXPECT_EQ(Acquire(doc), AcquireOutcome::SameSize);
  EXPECT_EQ(fake->GrabCount, 2) << "the first use grabs two frames";
  EXPECT_EQ(Acquire(doc), AcquireOutcome::SameSize);
  EXPECT_EQ(fake->GrabCount, 3);
  EXPECT_EQ(fake->OpenCount, 1);
  EXPECT_EQ(doc.Seg.UnitLength, 2.5f);
  EXPECT_GT(doc.Seg.SegmentCount, 0u) << "each frame is segmented";
  // The third frame delivered is the first again (seed 10 in red).
  EXPECT_EQ(doc.Seg.PackedImage[2], 10);
  // The streamed front() is evaluated only when the check fails, and then the list has an entry to
  // show.
  EXPECT_TRUE(shell.Statuses.empty()) << shell.Statuses.front();
}

TEST_F(AcquireTest, AFrameOfAnotherSizeSetsTheImageUpAgain) {
  fake->Devices = {{0, "cam"}};
  fake->Frames = {PatternFrame(7, 5, 30)};
  doc.Seg.UnitLength = 2.5f;
  const int openings = shell.ToolPanelOpenings;
  EXPECT_EQ(Acquire(doc), AcquireOutcome::NewSize);
  EXPECT_EQ(doc.Seg.Width, 7u);
  EXPECT_EQ(doc.Seg.Height, 5u);
  EXPECT_EQ(doc.Seg.PixelCount, 35u);
  EXPECT_EQ(doc.Seg.UnitLength, 1.0f) << "a new geometry is measured in pixels";
  EXPECT_GT(shell.ToolPanelOpenings, openings);
  EXPECT_EQ(Acquire(doc), AcquireOutcome::SameSize);
}

TEST_F(AcquireTest, AcquireActsOnTheGivenDocumentWhateverIsCurrent) {
  FramesOfTheDocumentsSize();
  CurrentDocument = nullptr;
  EXPECT_EQ(Acquire(doc), AcquireOutcome::SameSize);
  EXPECT_EQ(CurrentDocument, nullptr) << "which document the panels follow is the window's choice";
}

TEST_F(AcquireTest, ARepeatShowsEachFrameNumberAndEndsAfterAHundred) {
  FramesOfTheDocumentsSize();
  AcquireRepeatRun run;
  ASSERT_TRUE(StartAcquireRepeat(doc, run));
  // Taken after the start, so that grabs made while opening the camera stay out of the hundred
  // counted for the steps.
  const int first = fake->GrabCount;
  while (!run.Finished) AcquireRepeatStep(doc, run);
  EXPECT_EQ(run.FramesShown, AcquireRepeatFrames);
  EXPECT_EQ(fake->GrabCount - first, AcquireRepeatFrames);
  ASSERT_EQ(shell.Statuses.size(), std::size_t(AcquireRepeatFrames));
  EXPECT_EQ(shell.Statuses.front(), "Frame 1 of 100");
  EXPECT_EQ(shell.Statuses.back(), "Frame 100 of 100");
  EXPECT_EQ(AcquireRepeatStep(doc, run), AcquireOutcome::NoFrame) << "a finished run grabs no more";
}

TEST_F(AcquireTest, ARepeatWithoutACameraSaysSoOnce) {
  AcquireRepeatRun run;
  EXPECT_FALSE(StartAcquireRepeat(doc, run));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(AcquireRepeatStep(doc, run), AcquireOutcome::NoFrame);
  EXPECT_EQ(shell.Statuses, std::vector<std::string>{"No camera found"});
}

TEST_F(AcquireTest, AFrameFailureDuringARepeatIsReportedOnce) {
  FramesOfTheDocumentsSize();
  AcquireRepeatRun run;
  ASSERT_TRUE(StartAcquireRepeat(doc, run));
  // The limit is set on the camera the start has opened, and grabs stick only from here on, so the
  // start itself succeeds. 50 ms keeps the waits short and is the number the status text quotes.
  Camera()->GrabLimit = std::chrono::milliseconds(50);
  fake->StuckGrab = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AcquireRepeatStep(doc, run), AcquireOutcome::NoFrame);
  fake->ReleaseStuckGrabs();
  EXPECT_EQ(shell.Statuses, std::vector<std::string>{"The camera delivered no frame within 50 ms"});
  EXPECT_FALSE(run.Finished) << "a late frame is not the end of the camera";
}

}  // namespace
