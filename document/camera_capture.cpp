#include "document/camera_capture.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>

#include "document/frame_conversion.h"

// What the user-interface thread and the capture thread share. The capture thread holds its
// own reference, so a detached thread outlives the camera object safely.
struct CaptureChannel {
  std::mutex Lock;                 // guards the fields up to Ended
  std::condition_variable Wake;    // a job or the quit request arrived
  std::condition_variable Answer;  // the thread started or ended
  std::deque<std::function<void(CameraBackend&)>> Jobs;
  bool Quit = false, Started = false, HasBackend = false, Ended = false;

  std::mutex FrameLock;  // guards the frame destination, the format and the delivery state
  std::condition_variable FrameSignal;
  std::uint8_t* FrameDest = nullptr;
  std::size_t FrameDestSize = 0;
  std::uint64_t Ticket = 0;  // the grab a delivery belongs to; a late frame never fills a newer grab
  bool FrameReady = false, FrameOk = false;
  std::string FrameError;
  RawFrameFormat Format;
  VideoFormatHeader VideoFormat{};
};

namespace {

// No lock guards these two: the capture thread returns the devices it finds through a Request, and
// the thread calling OpenCamera stores them.
std::vector<CameraDeviceInfo> DriverList;
bool DriverListFilled = false;

void CaptureThreadBody(std::shared_ptr<CaptureChannel> ch, CameraBackendFactory makeBackend) {
  // The device belongs to this thread from opening to closing.
  std::unique_ptr<CameraBackend> backend = makeBackend ? makeBackend() : nullptr;
  {
    // Started is set even without a back end, so that OpenCamera can tell a failed setup from a
    // thread that is merely slow.
    std::lock_guard guard(ch->Lock);
    ch->Started = true;
    ch->HasBackend = backend != nullptr;
  }
  ch->Answer.notify_all();
  for (;;) {
    std::function<void(CameraBackend&)> job;
    {
      std::unique_lock lock(ch->Lock);
      ch->Wake.wait(lock, [&] { return ch->Quit || !ch->Jobs.empty(); });
      // Quit is tested before the queue, so jobs still waiting at shutdown are not run.
      if (ch->Quit) break;
      job = std::move(ch->Jobs.front());
      ch->Jobs.pop_front();
    }
    // The job runs with Lock released; otherwise Post and StopThread would block for as long as
    // the device does.
    if (backend) job(*backend);
  }
  // The device is closed before Ended is announced, so once StopThread has seen Ended, a new
  // thread can open the same device.
  if (backend) backend->Close();
  backend.reset();
  {
    std::lock_guard guard(ch->Lock);
    ch->Jobs.clear();
    ch->Ended = true;
  }
  ch->Answer.notify_all();
}

void Post(CaptureChannel& ch, std::function<void(CameraBackend&)> job) {
  {
    std::lock_guard guard(ch.Lock);
    ch.Jobs.push_back(std::move(job));
  }
  ch.Wake.notify_all();
}

// Runs `fn` on the capture thread and waits at most `limit` for its result.
template <class R>
std::optional<R> Request(CaptureChannel& ch, std::function<R(CameraBackend&)> fn, std::chrono::milliseconds limit) {
  // A packaged_task can only be moved, while std::function needs something copyable, hence the
  // shared pointer. It also keeps the task alive when the wait below gives up before the job has
  // run.
  auto task = std::make_shared<std::packaged_task<R(CameraBackend&)>>(std::move(fn));
  std::future<R> result = task->get_future();
  Post(ch, [task](CameraBackend& backend) { (*task)(backend); });
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  try {
    return result.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // the thread ended before it got to the request
  }
}

// Cuts off after one decimal: 2500 ms gives "2.5 s", and 2999 ms gives "2.9 s".
std::string Seconds(std::chrono::milliseconds limit) {
  return std::to_string(limit.count() / 1000) + "." + std::to_string(limit.count() % 1000 / 100) + " s";
}

// On the capture thread: one frame from the device, converted, copied into the grab's block
// if that grab is still waiting for it.
void DeliverFrame(CaptureChannel& ch, std::uint64_t ticket, std::chrono::milliseconds limit, CameraBackend& backend) {
  RawFrameFormat format;
  VideoFormatHeader header;
  {
    std::lock_guard guard(ch.FrameLock);
    // A grab that was given up while its job was still queued ends here, without using the device.
    if (ch.Ticket != ticket) return;
    format = ch.Format;
    header = ch.VideoFormat;
  }
  std::vector<std::uint8_t> raw, rows;
  std::string error;
  // Reading and converting happen without FrameLock, because GrabFrame needs that lock back to
  // return when its time is up.
  bool ok = backend.Grab(raw, limit, error) && ConvertFrame(format, raw, rows, error);
  {
    std::lock_guard guard(ch.FrameLock);
    // The ticket is tested again, as the grab may have timed out meanwhile. From here to the end
    // of the copy FrameLock stays held, and GrabFrame cannot return without it, so the caller's
    // block cannot vanish during the copy.
    if (ch.Ticket != ticket) return;
    if (ok && ch.FrameDest &&
        !CopyFrameIntoBlock(std::span(ch.FrameDest, ch.FrameDestSize), header, rows)) {
      ok = false;
      error = "The frame's block is too small for its own header";
    }
    ch.FrameReady = true;
    ch.FrameOk = ok;
    ch.FrameError = error;
  }
  ch.FrameSignal.notify_all();
}

}  // namespace

const std::vector<CameraDeviceInfo>& CameraDriverList() { return DriverList; }
bool CameraDriverListFilled() { return DriverListFilled; }
void ForgetCameraDriverList() {
  DriverList.clear();
  DriverListFilled = false;
}

CameraCapture::CameraCapture(CameraBackendFactory makeBackend) : makeBackend_(std::move(makeBackend)) {}

// Destroying a std::thread that is still joinable would terminate the program, so the thread is
// joined or detached first.
CameraCapture::~CameraCapture() { ShutdownCamera(); }

void CameraCapture::Fail(int code, const std::string& text) {
  ErrorCode = code;
  ErrorText = text;
}

bool CameraCapture::OpenCamera(int position) {
  ShutdownCamera();
  channel_ = std::make_shared<CaptureChannel>();
  try {
    CaptureThread = std::thread(CaptureThreadBody, channel_, makeBackend_);
  } catch (const std::system_error&) {
    // The system's limit on threads, or on memory for their stacks: no camera without one.
    Fail(1, "The camera's thread could not be started");
    channel_.reset();
    return false;
  }
  bool started;
  {
    std::unique_lock lock(channel_->Lock);
    started = channel_->Answer.wait_for(lock, OpenLimit, [this] { return channel_->Started; });
  }
  if (!started || !channel_->HasBackend) {
    Fail(1, started ? "The camera could not be set up" : "The camera did not start within " + Seconds(OpenLimit));
    StopThread();
    return false;
  }
  if (!DriverListFilled) {
    auto found = Request<std::vector<CameraDeviceInfo>>(
        *channel_, [](CameraBackend& backend) { return backend.FindDevices(); }, OpenLimit);
    if (!found) {
      Fail(1, "Looking for cameras took longer than " + Seconds(OpenLimit));
      StopThread();
      return false;
    }
    if (found->size() > std::size_t(MaxCameraDevices)) found->resize(std::size_t(MaxCameraDevices));
    DriverList = std::move(*found);
    DriverListFilled = true;
  }
  const bool connected = ConnectDriver(position);
  if (!connected) {
    if (ErrorCode == 0) Fail(1, "The camera could not be opened");
    StopThread();  // keeps the error: the caller reads it
  }
  return connected;
}

bool CameraCapture::ConnectDriver(int position) {
  ErrorCode = 0;
  ErrorText.clear();
  // The position is checked before the channel, so a bad one gives code 20 even when no camera is
  // open. With two devices, 0 and 1 pass and 2 is refused.
  if (position < 0 || std::size_t(position) >= DriverList.size()) {
    Fail(20, DriverList.empty() ? NoCameraFoundText : "There is no camera number " + std::to_string(position));
    return false;
  }
  if (!channel_) {
    Fail(1, "The camera is not open");
    return false;
  }
  if (position == ConnectedDriver) return true;
  // The job returns its results by value and captures only the number, since after a timeout it
  // may still be running when this function has returned and its locals are gone.
  struct Opened {
    bool Ok = false;
    RawFrameFormat Format;
    std::string Error;
  };
  const int number = DriverList[std::size_t(position)].Number;
  const auto opened = Request<Opened>(
      *channel_,
      [number](CameraBackend& backend) {
        Opened o;
        o.Ok = backend.Open(number, o.Format, o.Error);
        return o;
      },
      OpenLimit);
  if (!opened) {
    Fail(1, "/dev/video" + std::to_string(number) + " did not open within " + Seconds(OpenLimit));
    return false;
  }
  if (!opened->Ok) {
    Fail(1, opened->Error.empty() ? "The camera could not be opened" : opened->Error);
    return false;
  }
  if (auto refusal = UnconvertibleFormat(opened->Format.PixelFormat)) {
    Fail(1, *refusal);
    return false;
  }
  if (opened->Format.Width == 0 || opened->Format.Height == 0) {
    Fail(1, "The camera reports an empty frame size");
    return false;
  }
  VideoFormat = MakeVideoFormat(opened->Format.Width, opened->Format.Height);
  {
    // DeliverFrame copies both fields under this lock on the capture thread, so it gets a matching
    // pair.
    std::lock_guard guard(channel_->FrameLock);
    channel_->Format = opened->Format;
    channel_->VideoFormat = VideoFormat;
  }
  // Set only after every check has passed, because IsOpen, and with it GrabFrame, goes by this
  // value.
  ConnectedDriver = position;
  return true;
}

bool CameraCapture::GrabFrame(std::vector<std::uint8_t>& block, std::uint32_t* sizeOut) {
  ErrorCode = 0;
  ErrorText.clear();
  if (sizeOut) *sizeOut = 0;
  if (!channel_ || !IsOpen()) {
    Fail(1, "No camera is open");
    return false;
  }
  if (block.empty()) {
    // For 640 x 480 this is 40 + 1920 * 480 = 921640 bytes. The upper bound is there because
    // sizeOut reports the size in 32 bits.
    const std::uint64_t size = FrameBlockSize(VideoFormat);
    if (size == 0 || size > UINT32_MAX) {
      Fail(1, "The camera's frame size cannot be held");
      return false;
    }
    block.assign(std::size_t(size), 0);
    std::memcpy(block.data(), VideoFormat.data(), VideoFormat.size());
  }
  if (block.size() > UINT32_MAX) {
    Fail(1, "The frame's block is too large");
    return false;
  }
  CaptureChannel& ch = *channel_;
  std::uint64_t ticket;
  {
    std::lock_guard guard(ch.FrameLock);
    ch.FrameDest = block.data();
    ch.FrameDestSize = block.size();
    ch.FrameReady = false;
    // The ticket rises here and again after the wait. The first grab has ticket 1 and leaves 2
    // behind, so its late frame matches neither that nor the next grab's 3.
    ticket = ++ch.Ticket;
  }
  const std::chrono::milliseconds limit = GrabLimit;
  // Capturing ch by reference works even after a detach, because the thread running the job holds
  // its own share of the channel.
  Post(ch, [&ch, ticket, limit](CameraBackend& backend) { DeliverFrame(ch, ticket, limit, backend); });
  bool arrived, ok;
  std::string error;
  {
    std::unique_lock lock(ch.FrameLock);
    // The condition also covers a frame delivered before this wait began, whose signal would
    // otherwise be missed.
    arrived = ch.FrameSignal.wait_for(lock, GrabLimit, [&ch] { return ch.FrameReady; });
    ok = arrived && ch.FrameOk;
    error = ch.FrameError;
    ch.FrameDest = nullptr;
    ch.FrameDestSize = 0;
    ch.FrameReady = false;
    ++ch.Ticket;  // whatever arrives later belongs to no grab
  }
  if (!ok) {
    Fail(1, arrived ? error : "The camera delivered no frame within " + std::to_string(GrabLimit.count()) + " ms");
    return false;
  }
  if (sizeOut) *sizeOut = std::uint32_t(block.size());
  return true;
}

void CameraCapture::ShutdownCamera() {
  ErrorCode = 0;
  ErrorText.clear();
  StopThread();
}

// Leaves ErrorCode and ErrorText alone, so a failed open can record its reason first. Without a
// running thread it only resets the fields, so repeated calls do no harm.
void CameraCapture::StopThread() {
  if (CaptureThread.joinable()) {
    {
      // Quit is changed under Lock so that the thread cannot test it, miss the notification and
      // then sleep on.
      std::lock_guard guard(channel_->Lock);
      channel_->Quit = true;
    }
    channel_->Wake.notify_all();
    bool ended;
    {
      std::unique_lock lock(channel_->Lock);
      ended = channel_->Answer.wait_for(lock, ShutdownLimit, [this] { return channel_->Ended; });
    }
    // A thread stuck inside the device cannot be joined without hanging the program; it
    // keeps its own share of the channel and ends on its own, or with the process.
    if (ended)
      CaptureThread.join();
    else
      CaptureThread.detach();
  }
  channel_.reset();
  ConnectedDriver = -1;
  VideoFormat = {};
}
