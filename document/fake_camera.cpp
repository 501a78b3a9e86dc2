/*
 * Stands in for a real camera by serving frames from memory. Each back end made by the factory
 * works on the same FakeCameraState, so its counters and settings outlast any single back end and
 * can be reached from outside the capture thread. FakeCameraFromFileList fills such a state from
 * BMP files, which FakeFrameFromBmpFile turns into the top-down packed rows that ConvertFrame
 * expects.
 */
#include "document/fake_camera.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "document/bmp_reader.h"
#include "document/frame_conversion.h"

namespace {

class FakeCamera final : public CameraBackend {
 public:
  explicit FakeCamera(std::shared_ptr<FakeCameraState> state) : state_(std::move(state)) {}

  std::vector<CameraDeviceInfo> FindDevices() override {
    ++state_->FindCount;
    return state_->Devices;
  }

  bool Open(int number, RawFrameFormat& format, std::string& error) override {
    ++state_->OpenCount;
    if (!state_->OpenError.empty()) {
      error = state_->OpenError;
      return false;
    }
    // Grab takes a remainder by the number of frames, so a device without frames must not open.
    if (state_->Frames.empty()) {
      error = "The fake camera holds no frames";
      return false;
    }
    // The first frame's format is announced for all of them, so the frames in a state should share
    // one format.
    format = state_->Frames.front().Format;
    state_->OpenDevice = number;
    return true;
  }

  bool Grab(std::vector<std::uint8_t>& frame, std::chrono::milliseconds, std::string& error) override {
    // Stuck grabs are counted too. With three frames, grabs 0, 1, 2, 3 deliver frames 0, 1, 2, 0.
    const int n = state_->GrabCount++;
    if (state_->StuckGrab) {
      std::unique_lock lock(state_->Lock);
      state_->Released.wait(lock, [this] { return state_->ReleaseRequested; });
      error = "The fake camera was stuck";
      return false;
    }
    frame = state_->Frames[std::size_t(n) % state_->Frames.size()].Bytes;
    return true;
  }

  void Close() override {
    ++state_->CloseCount;
    state_->OpenDevice = -1;
  }

 private:
  std::shared_ptr<FakeCameraState> state_;
};

}  // namespace

void FakeCameraState::ReleaseStuckGrabs() {
  {
    // Setting the flag under Lock keeps a grab from testing it, missing the notification and then
    // waiting on.
    std::lock_guard guard(Lock);
    ReleaseRequested = true;
  }
  Released.notify_all();
}

CameraBackendFactory MakeFakeCameraFactory(std::shared_ptr<FakeCameraState> state) {
  return [state]() -> std::unique_ptr<CameraBackend> { return std::make_unique<FakeCamera>(state); };
}

std::optional<FakeFrame> FakeFrameFromBmpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < BitmapFileHeaderSize || FileHeaderType(file) != BitmapFileType) return std::nullopt;
  std::vector<std::uint8_t> block(file.begin() + BitmapFileHeaderSize, file.end());
  BitmapLayout layout;
  // The order matters: ReadBitmapInfo's result is dereferenced only once CheckInfoHeader has
  // raised no objection.
  if (CheckInfoHeader(block) || ReadBitmapInfo(block)->BitCount != 24 || LocatePixelRows(block, layout))
    return std::nullopt;
  MakeRowsBottomUp(block, layout);
  FakeFrame frame;
  frame.Format = {layout.Width, layout.Height, PixelFormatBgr24, 3 * layout.Width};
  frame.Bytes.reserve(std::size_t(3) * layout.Width * layout.Height);
  // After MakeRowsBottomUp the top row is stored last, so rows are taken from the end: height 3
  // gives 2, 1, 0. Only the pixels are copied, so a 16-byte row of 5 pixels becomes 15 bytes.
  for (std::uint32_t y = layout.Height; y-- > 0;) {
    const std::uint8_t* row = block.data() + PixelRowOffset(block) + layout.RowStride * y;
    frame.Bytes.insert(frame.Bytes.end(), row, row + 3 * std::size_t(layout.Width));
  }
  return frame;
}

std::optional<CameraBackendFactory> FakeCameraFromFileList(const std::string& list, std::string& bad) {
  auto state = std::make_shared<FakeCameraState>();
  std::istringstream paths(list);
  for (std::string path; std::getline(paths, path, ':');) {
    // Empty pieces are skipped, so "a.bmp::b.bmp" gives two frames.
    if (path.empty()) continue;
    auto frame = FakeFrameFromBmpFile(path);
    const bool otherSize = frame && !state->Frames.empty() &&
                           (frame->Format.Width != state->Frames[0].Format.Width ||
                            frame->Format.Height != state->Frames[0].Format.Height);
    if (!frame || otherSize) {
      bad = path;
      return std::nullopt;
    }
    state->Frames.push_back(std::move(*frame));
  }
  // Without frames no device is listed, and opening the camera then fails with NoCameraFoundText.
  if (!state->Frames.empty()) state->Devices.push_back({0, "Fake camera"});
  return MakeFakeCameraFactory(state);
}
