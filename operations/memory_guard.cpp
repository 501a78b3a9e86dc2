#include "operations/memory_guard.h"

#include <mutex>

#include "display/render.h"
#include "document/memory_check.h"
#include "model/settings.h"
#include "model/shell.h"

namespace {

// As the Segment panel names the methods.
const char* MethodName(int method) {
  switch (method) {
    case MethodLabel: return "Label";
    case MethodWatershed: return "Watershed";
    case MethodGroup: return "Group";
    case MethodBinarize: return "Binarize";
    case MethodEdgeDif: return "Edge Dif";
    default: return "Threshold";
  }
}

// The free memory for a step that needs `needed` bytes, capped by TILVAX_MEMORY_LIMIT as it is
// set now. Reading /proc/meminfo costs a good part of a small drag step, and every drag step
// and release asks, so the last reading serves while ReadingServes says it may.
std::uint64_t FreeMemoryFor(std::uint64_t needed) {
  static std::mutex mutex;
  static FreeMemoryReading last;
  const auto now = std::chrono::steady_clock::now();
  std::uint64_t system = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!ReadingServes(last, needed, now)) last = {SystemAvailableMemoryBytes(), now};
    system = last.Bytes;
  }
  return WithinMemoryLimit(system);
}

}  // namespace

bool ReadingServes(const FreeMemoryReading& last, std::uint64_t needed, std::chrono::steady_clock::time_point now) {
  return last.Bytes != 0 && now >= last.At && now - last.At < FreeMemoryReadingLife && needed <= last.Bytes / 2;
}

void RequireMemory(const Segmenter& s, std::uint64_t bytesPerPixel, const std::string& step) {
  const std::uint64_t needed = NeededMemory(std::uint64_t{s.Width} * s.Height, bytesPerPixel);
  if (auto refusal = CheckStepMemory(s.Width, s.Height, bytesPerPixel, FreeMemoryFor(needed), step))
    throw MemoryRefusal(std::move(*refusal));
}

void RequireSegmentationMemory(const Segmenter& s, int method, bool outputsOnly) {
  RequireMemory(s, SegmentationBytesPerPixel(method, outputsOnly), std::string("segment with ") + MethodName(method));
}

SegmentationRebuild::~SegmentationRebuild() {
  if (std::uncaught_exceptions() <= uncaught_) return;
  // Only frees and copies pixels: nothing here can fail while the exception is on its way.
  DropSegmentation(s_);
  FillDisplayFromImage(s_);
}

std::string OutOfMemoryMessage(const std::bad_alloc& failure) {
  if (const auto* refusal = dynamic_cast<const MemoryRefusal*>(&failure)) return refusal->what();
  return OutOfMemoryText;
}

void ShowOutOfMemory(const std::bad_alloc& failure) { ShowMessage(OutOfMemoryMessage(failure), OutOfMemoryCaption); }
