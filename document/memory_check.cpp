#include "document/memory_check.h"

#include <cstdio>
#include <unistd.h>

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory) {
  const std::uint64_t needed = width * height * AnalysisBytesPerPixel;
  if (memory == 0 || needed <= memory) return std::nullopt;
  constexpr double GiB = 1024.0 * 1024.0 * 1024.0;
  char text[200];
  std::snprintf(text, sizeof text,
                "The image of %llu x %llu pixels is too large to analyse here: it needs about %.1f GB of memory, "
                "and this computer has %.1f GB.",
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), double(needed) / GiB,
                double(memory) / GiB);
  return BitmapRefusal{text, UnreadableBitmapCaption};
}
