#include "operations/memory_guard.h"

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

}  // namespace

void RequireMemory(const Segmenter& s, std::uint64_t bytesPerPixel, const std::string& step) {
  if (auto refusal = CheckStepMemory(s.Width, s.Height, bytesPerPixel, AvailableMemoryBytes(), step))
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
