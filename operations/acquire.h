// The camera commands of the view: Acquire (one frame into the view's document) and
// Acquire Repeat (a run of frames, one per call, so the windows keep running between them),
// and the camera object of the running program.
//
// Failures never show a message box: the reason goes to the status bar, once per command
// or per run, and the document keeps its image.
#pragma once

#include <string>

#include "document/camera_backend.h"

class CTilvaxDoc;
class CameraCapture;

inline constexpr int AcquireRepeatFrames = 100;

// The back end the camera object is made with on the first Acquire (V4L2 unless replaced).
void SetCameraBackendFactory(CameraBackendFactory factory);
// The camera object; null until the first Acquire.
CameraCapture* Camera();
// Shuts the camera down and frees it, if it was ever made; the next Acquire starts afresh.
// Run at exit; tests run it between cases.
void ShutdownCameraAtExit();

enum class AcquireOutcome {
  NoFrame,   // the document is unchanged
  SameSize,  // new pixels, same geometry: the view keeps its zoom
  NewSize    // the image was set up again, as by Paste: the view must be reset
};

// Acquire: makes and opens the camera on first use (and then grabs one frame more, which
// lets the device settle), grabs a frame into `doc` and segments it.
AcquireOutcome Acquire(CTilvaxDoc& doc);

// One run of Acquire Repeat.
struct AcquireRepeatRun {
  int FramesShown = 0;  // frames that reached the document
  int Step = 0;         // frames asked for
  bool Finished = false;
  bool Reported = false;  // a failure has been shown in the status bar
  bool NewSize = false;   // some frame set the image up again
};

// Starts a run on `doc`: opens the camera as Acquire does. False (and `run` finished) when
// there is no camera.
bool StartAcquireRepeat(CTilvaxDoc& doc, AcquireRepeatRun& run);
// The run's next frame: grabs, segments and shows "Frame n of 100" in the status bar.
// A failure that would repeat (no open camera, a refused format) ends the run.
AcquireOutcome AcquireRepeatStep(CTilvaxDoc& doc, AcquireRepeatRun& run);
// Ends the run (after its last frame, or when the user stops it): its frames are one step to undo.
void StopAcquireRepeat(CTilvaxDoc& doc, AcquireRepeatRun& run);

std::string AcquireFrameStatus(int frame);
