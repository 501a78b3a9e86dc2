// A camera without hardware: it lists the devices it is given and delivers the frames it
// holds, one per grab, over and over. Tests keep the shared state to steer it (a failing
// open, a grab that hangs) and to see what was asked of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "document/camera_backend.h"

struct FakeFrame {
  RawFrameFormat Format;
  std::vector<std::uint8_t> Bytes;
};

struct FakeCameraState {
  std::vector<CameraDeviceInfo> Devices;
  std::vector<FakeFrame> Frames;  // delivered in turn; a device with none never delivers
  std::string OpenError;          // when set, Open fails with it
  bool StuckGrab = false;         // Grab waits until ReleaseStuckGrabs, ignoring its limit

  std::atomic<int> FindCount{0}, OpenCount{0}, GrabCount{0}, CloseCount{0};
  std::atomic<int> OpenDevice{-1};

  // Lets every hanging grab return (with failure), now and later.
  void ReleaseStuckGrabs();

  std::mutex Lock;
  std::condition_variable Released;
  bool ReleaseRequested = false;
};

// A factory of back ends that all share `state`.
CameraBackendFactory MakeFakeCameraFactory(std::shared_ptr<FakeCameraState> state);

// A frame in BGR24 with top-down packed rows, as a device would send it, from a 24-bit BMP
// file read as File > Open reads it (bmp_file.h). Nothing when the path is no regular file, the
// file is not a 24-bit bitmap or its picture is refused; `why` then names the path and says so.
std::optional<FakeFrame> FakeFrameFromBmpFile(const std::string& path, std::string& why);

// One fake device named "Fake camera" that delivers the BMP files of a ':'-separated list
// in turn; an empty list gives a computer without cameras. Nothing when a file is unusable
// or of another size than the first, as a camera's frames are all of one size; `bad` then
// names the file and what is wrong with it.
std::optional<CameraBackendFactory> FakeCameraFromFileList(const std::string& list, std::string& bad);
