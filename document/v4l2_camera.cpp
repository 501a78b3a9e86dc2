// Cameras through Linux's own video capture interface: memory-mapped streaming, one frame at
// a time, each wait bounded by poll. Only formats this program converts are asked for.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "document/camera_backend.h"
#include "document/frame_conversion.h"

namespace {

// A request only: the driver writes back the count it granted, and StartStreaming maps that many.
constexpr unsigned BufferCount = 4;

// Repeats a call that a signal interrupted, so a -1 that reaches the callers is a real failure
// with errno still set.
int Ioctl(int fd, unsigned long request, void* arg) {
  int result;
  do result = ioctl(fd, request, arg);
  while (result == -1 && errno == EINTR);
  return result;
}

std::string DevicePath(int number) { return "/dev/video" + std::to_string(number); }

// Reads errno, so it must run right after the failed call, before a Close() can overwrite the
// reason.
std::string Failure(int number, const char* what) {
  return DevicePath(number) + ": " + what + ": " + std::strerror(errno);
}

// The device's own capabilities when it reports them, else those of the whole driver.
std::uint32_t Capabilities(const v4l2_capability& cap) {
  return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

// One camera at a time: Open chooses a format and starts the stream, Grab copies frames out, Close
// undoes it all. fd_ is -1 exactly while no camera is open.
class V4l2Camera final : public CameraBackend {
 public:
  ~V4l2Camera() override { Close(); }

  // Tries each number below MaxCameraDevices; gaps in the numbering and nodes that refuse to open
  // are passed over.
  std::vector<CameraDeviceInfo> FindDevices() override {
    std::vector<CameraDeviceInfo> found;
    for (int n = 0; n < MaxCameraDevices; ++n) {
      const int fd = open(DevicePath(n).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      v4l2_capability cap{};
      if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        const std::uint32_t caps = Capabilities(cap);
        // Streaming is required as well as capture, because Grab has no read() path.
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
          found.push_back({n, reinterpret_cast<const char*>(cap.card)});
      }
      close(fd);
    }
    return found;
  }

  bool Open(int number, RawFrameFormat& format, std::string& error) override {
    Close();
    number_ = number;
    // Non-blocking, so that VIDIOC_DQBUF answers EAGAIN instead of waiting past Grab's deadline.
    fd_ = open(DevicePath(number).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error = Failure(number, "open");
      return false;
    }
    // The format comes first because the buffers are sized for it. Close() releases whatever a
    // half-finished start had mapped.
    if (!ChooseFormat(format, error) || !StartStreaming(error)) {
      Close();
      return false;
    }
    return true;
  }

  bool Grab(std::vector<std::uint8_t>& frame, std::chrono::milliseconds limit, std::string& error) override {
    if (fd_ < 0) {
      error = "No camera is open";
      return false;
    }
    // One deadline covers all retries: with a limit of 500 ms and a damaged frame after 200 ms,
    // the next poll gets at most 300 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // A negative timeout would make poll wait forever, so a spent limit skips the call and
      // counts as no frame.
      const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        error = Failure(number_, "poll");
        return false;
      }
      if (ready == 0) {
        error = DevicePath(number_) + ": no frame within " + std::to_string(limit.count()) + " ms";
        return false;
      }
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (Ioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        if (errno == EAGAIN) continue;
        error = Failure(number_, "VIDIOC_DQBUF");
        return false;
      }
      // A damaged frame is not copied, but its buffer still goes back to the driver and the loop
      // waits for another.
      const bool damaged = (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0 || buffer.index >= mapped_.size();
      if (!damaged) {
        const Mapping& m = mapped_[buffer.index];
        // A bytesused of 0 is taken as the whole buffer, and a larger value than the mapping is
        // cut to it, so the copy stays inside the mapped memory.
        const std::size_t used = std::min<std::size_t>(buffer.bytesused ? buffer.bytesused : m.Length, m.Length);
        frame.assign(static_cast<const std::uint8_t*>(m.Start), static_cast<const std::uint8_t*>(m.Start) + used);
      }
      // Requeued only after the copy, since the driver may overwrite the buffer from here on. A
      // buffer kept back would leave the driver one fewer to fill.
      if (Ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        error = Failure(number_, "VIDIOC_QBUF");
        return false;
      }
      if (!damaged) return true;
    }
  }

  // Does nothing when already closed, so Open, its failure path and the destructor can all call
  // it.
  void Close() override {
    if (fd_ < 0) return;
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming stops before the buffers are unmapped and the descriptor is closed.
    if (streaming_) Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    streaming_ = false;
    for (const Mapping& m : mapped_) munmap(m.Start, m.Length);
    mapped_.clear();
    close(fd_);
    fd_ = -1;
  }

 private:
  struct Mapping {
    void* Start;
    std::size_t Length;
  };

  // Keeps the device's current format when it is one of ours; otherwise the first of ours
  // the device lists, at the current size.
  bool ChooseFormat(RawFrameFormat& format, std::string& error) {
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_G_FMT, &f) < 0) {
      error = Failure(number_, "VIDIOC_G_FMT");
      return false;
    }
    const std::uint32_t current = f.fmt.pix.pixelformat;
    // UnconvertibleFormat yields a refusal text for a format the program cannot convert, and
    // nothing for one it can.
    if (UnconvertibleFormat(current)) {
      std::uint32_t wanted = 0;
      // The order is the preference: the device's whole list is searched for one format before the
      // next is tried. Enumeration ends when the ioctl fails past the last entry.
      for (std::uint32_t preferred : {PixelFormatYuyv, PixelFormatMjpeg, PixelFormatBgr24, PixelFormatRgb24}) {
        if (UnconvertibleFormat(preferred)) continue;
        v4l2_fmtdesc d{};
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (d.index = 0; Ioctl(fd_, VIDIOC_ENUM_FMT, &d) == 0 && !wanted; ++d.index)
          if (d.pixelformat == preferred) wanted = preferred;
        if (wanted) break;
      }
      if (!wanted) {
        error = *UnconvertibleFormat(current);
        return false;
      }
      f.fmt.pix.pixelformat = wanted;
      f.fmt.pix.field = V4L2_FIELD_NONE;
      if (Ioctl(fd_, VIDIOC_S_FMT, &f) < 0) {
        error = Failure(number_, "VIDIOC_S_FMT");
        return false;
      }
      // VIDIOC_S_FMT may succeed with a different format than asked, written back into f, so the
      // result is checked again.
      if (auto refusal = UnconvertibleFormat(f.fmt.pix.pixelformat)) {
        error = *refusal;
        return false;
      }
    }
    // Size and row length come from the driver's answer; rows may be padded, so bytesperline can
    // exceed the pixels' own bytes.
    format = {f.fmt.pix.width, f.fmt.pix.height, f.fmt.pix.pixelformat, f.fmt.pix.bytesperline};
    return true;
  }

  bool StartStreaming(std::string& error) {
    v4l2_requestbuffers request{};
    request.count = BufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count == 0) {
      error = Failure(number_, "VIDIOC_REQBUFS (memory-mapped streaming)");
      return false;
    }
    for (std::uint32_t i = 0; i < request.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (Ioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
        error = Failure(number_, "VIDIOC_QUERYBUF");
        return false;
      }
      void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
      if (start == MAP_FAILED) {
        error = Failure(number_, "mmap");
        return false;
      }
      // Recorded before the buffer is queued, so that Close() also unmaps it if queueing fails.
      mapped_.push_back({start, buffer.length});
      if (Ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        error = Failure(number_, "VIDIOC_QBUF");
        return false;
      }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Starts only once every buffer is queued, so the driver has somewhere to put the first
    // frames.
    if (Ioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
      error = Failure(number_, "VIDIOC_STREAMON");
      return false;
    }
    streaming_ = true;
    return true;
  }

  int fd_ = -1;
  // Kept for the error messages of Grab and the setup steps.
  int number_ = 0;
  bool streaming_ = false;
  std::vector<Mapping> mapped_;
};

}  // namespace

std::unique_ptr<CameraBackend> MakeV4l2Camera() { return std::make_unique<V4l2Camera>(); }
