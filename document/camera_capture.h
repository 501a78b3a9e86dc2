// The camera object: a capture thread that owns the back end (and so the device) and serves
// the user-interface thread's requests, the list of devices, and the grabbing of one frame
// into a bitmap block with a time limit.
//
// Every request waits a bounded time: opening OpenLimit, a frame GrabLimit, shutdown
// ShutdownLimit. A thread that does not end in time is detached; it keeps only its own share
// of the channel below, so it can never reach a destroyed camera object. Nothing of the
// analysis is ever touched off the user-interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/camera_backend.h"
#include "document/frame_block.h"

struct CaptureChannel;

class CameraCapture {
 public:
  explicit CameraCapture(CameraBackendFactory makeBackend);
  ~CameraCapture();
  CameraCapture(const CameraCapture&) = delete;
  CameraCapture& operator=(const CameraCapture&) = delete;

  // Starts the capture thread, fills the device list the first time and connects the device
  // at `position` of it. On failure the object is back at its start with the error recorded.
  bool OpenCamera(int position);
  // Connects the device at `position` of the device list; ErrorCode 20 for a position
  // outside it.
  bool ConnectDriver(int position);
  // One frame into `block`: an empty block is allocated here (header, colour table, image)
  // with the current VideoFormat; a given block is filled up to its own size. `sizeOut`
  // gets the block's size, or 0 when no frame arrived within GrabLimit.
  bool GrabFrame(std::vector<std::uint8_t>& block, std::uint32_t* sizeOut = nullptr);
  // Disconnects, ends the capture thread and returns to the start state; clears the error.
  void ShutdownCamera();

  bool IsOpen() const { return ConnectedDriver >= 0; }

  VideoFormatHeader VideoFormat{};  // of the converted frames; zero while not connected
  int ConnectedDriver = -1;         // position in the device list; -1 when none
  int ErrorCode = 0;                // 0 none, 1 a failed operation, 20 a position outside the list
  std::string ErrorText;
  std::chrono::milliseconds OpenLimit{3000};
  std::chrono::milliseconds GrabLimit{2000};
  std::chrono::milliseconds ShutdownLimit{5000};

 private:
  void Fail(int code, const std::string& text);
  void StopThread();

  CameraBackendFactory makeBackend_;
  std::shared_ptr<CaptureChannel> channel_;  // shared with the capture thread
  std::thread CaptureThread;
};

// The capture devices found by the first OpenCamera of the run, at most 10; later cameras
// are not seen until the program starts again.
const std::vector<CameraDeviceInfo>& CameraDriverList();
bool CameraDriverListFilled();
// Forgets the list, so the next OpenCamera looks again (tests start each case afresh).
void ForgetCameraDriverList();

// The text for an empty device list.
inline constexpr const char* NoCameraFoundText = "No camera found";
