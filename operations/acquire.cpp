#include "operations/acquire.h"

#include <memory>

#include "document/camera_capture.h"
#include "document/camera_source.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/document_commands.h"
#include "operations/history.h"
#include "operations/image_setup.h"
#include "operations/session.h"

namespace {

CameraBackendFactory& Factory() {
  static CameraBackendFactory factory = MakeV4l2Camera;
  return factory;
}

std::unique_ptr<CameraCapture>& TheCamera() {
  static std::unique_ptr<CameraCapture> camera;
  return camera;
}

// Why the last failed open failed; shown again by every later Acquire, which does not retry.
std::string& OpenFailure() {
  static std::string text;
  return text;
}

// Makes the camera on first use and opens it once; later calls only report. `justOpened`
// tells the first use, which grabs one frame more.
bool CameraReady(bool& justOpened) {
  justOpened = false;
  std::unique_ptr<CameraCapture>& camera = TheCamera();
  // The object stays even when opening fails, and that is what keeps later calls from trying
  // again.
  if (!camera) {
    camera = std::make_unique<CameraCapture>(Factory());
    CameraCapture* made = camera.get();
    // The grabber holds a bare pointer to the camera, so it has to be uninstalled before the
    // camera is destroyed, as ShutdownCameraAtExit does.
    InstallCameraGrabber([made](std::vector<std::uint8_t>& block) { return made->GrabFrame(block); });
    justOpened = camera->OpenCamera(0);
    if (!justOpened) OpenFailure() = camera->ErrorText.empty() ? NoCameraFoundText : camera->ErrorText;
  }
  return camera->IsOpen();
}

// A frame of the document's own size only re-traces (the calibration stays); one of another
// size sets the image up as Paste does.
AcquireOutcome GrabIntoDocument(CTilvaxDoc& doc, std::string& failure) {
  const std::uint32_t width = doc.Seg.Width, height = doc.Seg.Height;
  const bool hadImage = !doc.BitmapBlock.empty();
  if (!LoadImage(doc, ImageSourceKind::Camera)) {
    failure = TheCamera()->ErrorText.empty() ? "The camera delivered no frame" : TheCamera()->ErrorText;
    return AcquireOutcome::NoFrame;
  }
  if (hadImage && doc.Seg.Width == width && doc.Seg.Height == height) {
    Retrace(doc, CurrentAnalysisOptions());
    return AcquireOutcome::SameSize;
  }
  AttachImage(doc.Seg, CurrentAnalysisOptions());
  // Read again: opening the tool panels may have changed the settings.
  Retrace(doc, CurrentAnalysisOptions());
  return AcquireOutcome::NewSize;
}

// A new size in either grab wins. Otherwise a missing second frame does not hide the first:
// SameSize then NoFrame gives SameSize.
AcquireOutcome Combine(AcquireOutcome first, AcquireOutcome second) {
  if (first == AcquireOutcome::NewSize || second == AcquireOutcome::NewSize) return AcquireOutcome::NewSize;
  return second == AcquireOutcome::NoFrame ? first : second;
}

}  // namespace

// Takes effect when a camera is next made; one that exists keeps its backend. An empty factory
// brings back the V4L2 one.
void SetCameraBackendFactory(CameraBackendFactory factory) {
  Factory() = factory ? std::move(factory) : CameraBackendFactory(MakeV4l2Camera);
}

CameraCapture* Camera() { return TheCamera().get(); }

void ShutdownCameraAtExit() {
  std::unique_ptr<CameraCapture>& camera = TheCamera();
  if (!camera) return;
  InstallCameraGrabber({});
  camera->ShutdownCamera();
  camera.reset();
  OpenFailure().clear();
}

std::string AcquireFrameStatus(int frame) {
  return "Frame " + std::to_string(frame) + " of " + std::to_string(AcquireRepeatFrames);
}

AcquireOutcome Acquire(CTilvaxDoc& doc) {
  const RecordedStep step(&doc.Seg, EditStep::Acquire);
  bool justOpened;
  if (!CameraReady(justOpened)) {
    ShowStatus(OpenFailure());
    return AcquireOutcome::NoFrame;
  }
  std::string failure;
  AcquireOutcome outcome = AcquireOutcome::NoFrame;
  if (justOpened) outcome = GrabIntoDocument(doc, failure);
  outcome = Combine(outcome, GrabIntoDocument(doc, failure));
  if (!failure.empty()) ShowStatus(failure);
  return outcome;
}

bool StartAcquireRepeat(CTilvaxDoc& doc, AcquireRepeatRun& run) {
  run = {};
  bool justOpened;
  if (!CameraReady(justOpened)) {
    ShowStatus(OpenFailure());
    run.Finished = run.Reported = true;
    return false;
  }
  // The whole run is one step to undo.
  BeginStep(doc.Seg, EditStep::AcquireRepeat);
  if (justOpened) {
    std::string failure;
    run.NewSize = GrabIntoDocument(doc, failure) == AcquireOutcome::NewSize;
  }
  return true;
}

AcquireOutcome AcquireRepeatStep(CTilvaxDoc& doc, AcquireRepeatRun& run) {
  if (run.Finished) return AcquireOutcome::NoFrame;
  ++run.Step;
  std::string failure;
  const AcquireOutcome outcome = GrabIntoDocument(doc, failure);
  if (outcome != AcquireOutcome::NoFrame) {
    ++run.FramesShown;
    if (outcome == AcquireOutcome::NewSize) run.NewSize = true;
    ShowStatus(AcquireFrameStatus(run.Step));
  } else if (!run.Reported) {
    ShowStatus(failure);
    run.Reported = true;
  }
  // A camera that is gone stays gone; a late frame is worth waiting for the next one.
  if (run.Step >= AcquireRepeatFrames || !Camera() || !Camera()->IsOpen()) StopAcquireRepeat(doc, run);
  return outcome;
}

void StopAcquireRepeat(CTilvaxDoc& doc, AcquireRepeatRun& run) {
  run.Finished = true;
  EndStep(doc.Seg);
}
