// The device side of the camera: one small interface with a V4L2 implementation for real
// cameras and a fake for tests and the headless front end. A back end is made, used and
// destroyed on the camera's capture thread only, so it needs no locking of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Device numbers 0 ... MaxCameraDevices-1 are looked at (/dev/video0 ... /dev/video9).
inline constexpr int MaxCameraDevices = 10;

struct CameraDeviceInfo {
  int Number = 0;    // n of /dev/videon
  std::string Name;  // what the device calls itself
};

// A frame as the device delivers it: rows top row first, BytesPerLine apart (0: packed).
struct RawFrameFormat {
  std::uint32_t Width = 0, Height = 0;
  std::uint32_t PixelFormat = 0;  // a four-character code (see frame_conversion.h)
  std::uint32_t BytesPerLine = 0;
};

class CameraBackend {
 public:
  virtual ~CameraBackend() = default;
  // The capture devices present, at most MaxCameraDevices.
  virtual std::vector<CameraDeviceInfo> FindDevices() = 0;
  // Opens device `number` (closing any other) and starts it delivering frames in a format
  // this program converts, if the device offers one. False with the reason in `error`.
  virtual bool Open(int number, RawFrameFormat& format, std::string& error) = 0;
  // The next frame's bytes, waiting at most `limit`. False with the reason in `error`.
  virtual bool Grab(std::vector<std::uint8_t>& frame, std::chrono::milliseconds limit, std::string& error) = 0;
  virtual void Close() = 0;
};

using CameraBackendFactory = std::function<std::unique_ptr<CameraBackend>()>;

// The V4L2 back end: the real cameras of this computer.
std::unique_ptr<CameraBackend> MakeV4l2Camera();
