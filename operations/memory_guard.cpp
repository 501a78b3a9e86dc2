#include "operations/memory_guard.h"

#include "display/render.h"
#include "model/shell.h"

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
