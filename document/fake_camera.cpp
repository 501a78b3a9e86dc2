#include "document/fake_camera.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "document/bmp_file.h"
#include "document/bmp_reader.h"
#include "document/frame_conversion.h"
#include "document/memory_check.h"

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

namespace {

// The rows of an accepted block turned into a device's frame (top row first, packed) in the
// block's own storage, so that a frame costs no second copy of the picture.
std::vector<std::uint8_t> PackTopDown(std::vector<std::uint8_t>&& block, const BitmapLayout& layout) {
  const std::size_t rowBytes = 3 * std::size_t(layout.Width), stride = layout.RowStride;
  std::uint8_t* rows = block.data() + layout.PixelOffset;
  if (!layout.TopDown)
    for (std::size_t y = 0, z = layout.Height - 1; y < z; ++y, --z)
      std::swap_ranges(rows + stride * y, rows + stride * y + stride, rows + stride * z);
  // Each row moves towards the start: its new place never lies after its old one.
  for (std::size_t y = 0; y < layout.Height; ++y)
    std::memmove(block.data() + rowBytes * y, rows + stride * y, rowBytes);
  block.resize(rowBytes * layout.Height);
  return std::move(block);
}

}  // namespace

std::optional<FakeFrame> FakeFrameFromBmpFile(const std::string& path, std::string& why) {
  // A folder, a device or a pipe given as a picture would be read without end, or not at all.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = path + " cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
    return std::nullopt;
  }
  why = path + " is not a 24-bit BMP file";
  std::array<std::uint8_t, BitmapFileHeaderSize> fileHeader{};
  const std::uint64_t memory = AvailableMemoryBytes();
  SourceBlock read = ReadBitmapFileBlock(path.c_str(), fileHeader, memory);
  BitmapLayout layout;
  std::optional<BitmapRefusal> refusal = read.Refusal;
  if (read.Block && !refusal) refusal = CheckBitmapHeaders(*read.Block, read.Block->size(), std::nullopt, memory, layout);
  // A damaged or too large picture says what is wrong with it; a file of another kind is
  // simply no BMP.
  if (refusal && refusal->Caption == UnreadableBitmapCaption) why = path + ": " + refusal->Text;
  if (!read.Block || refusal) return std::nullopt;
  FakeFrame frame;
  frame.Format = {layout.Width, layout.Height, PixelFormatBgr24, 3 * layout.Width};
  frame.Bytes = PackTopDown(std::move(*read.Block), layout);
  return frame;
}

std::optional<CameraBackendFactory> FakeCameraFromFileList(const std::string& list, std::string& bad) {
  auto state = std::make_shared<FakeCameraState>();
  std::istringstream paths(list);
  for (std::string path; std::getline(paths, path, ':');) {
    if (path.empty()) continue;
    auto frame = FakeFrameFromBmpFile(path, bad);
    if (!frame) return std::nullopt;
    if (!state->Frames.empty() && (frame->Format.Width != state->Frames[0].Format.Width ||
                                   frame->Format.Height != state->Frames[0].Format.Height)) {
      bad = path + " is not a 24-bit BMP file of the first file's size";
      return std::nullopt;
    }
    state->Frames.push_back(std::move(*frame));
  }
  if (!state->Frames.empty()) state->Devices.push_back({0, "Fake camera"});
  return MakeFakeCameraFactory(state);
}
