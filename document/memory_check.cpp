/*
 * Turns an image size and a cost per pixel into a byte estimate, compares it with the memory at
 * hand and words a refusal when the estimate is larger. The memory figure is passed in, so a
 * caller gets it from AvailableMemoryBytes or brings its own. That function reads /proc/meminfo,
 * falls back on the installed memory and applies the environment's cap last. Along this chain 0
 * stands for an unknown amount, and an unknown amount refuses nothing.
 */
#include "document/memory_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/settings.h"

std::uint64_t SegmentationBytesPerPixel(int method, bool outputsOnly) {
  switch (method) {
    case MethodLabel: return outputsOnly ? 47 : 59;
    case MethodGroup: return outputsOnly ? 47 : 51;
    case MethodWatershed: return outputsOnly ? 182 : 249;
    case MethodEdgeDif: return outputsOnly ? 182 : 257;
    case MethodThreshold:
    case MethodBinarize:
    // A number that matches no method is costed like Threshold and Binarize.
    default: return outputsOnly ? 182 : 241;
  }
}

std::uint64_t NeededMemory(std::uint64_t pixels, std::uint64_t bytesPerPixel) {
  constexpr std::uint64_t ProgramBytes = std::uint64_t{32} << 20;
  // The product comes before the division: 5 / 4 on its own would be 1 in integers and lose the
  // extra quarter. One million pixels at 192 bytes give 240,000,000, plus 33,554,432 for the
  // program.
  return pixels * bytesPerPixel * 5 / 4 + ProgramBytes;
}

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf reports failure as -1, which has to be caught while still signed; converted first, it
  // would become an enormous size.
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::uint64_t ParseMemAvailable(const std::string& meminfo) {
  std::istringstream lines(meminfo);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long kib = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) return std::uint64_t(kib) * 1024;
  }
  return 0;
}

std::uint64_t ParseMemoryLimit(const char* text) {
  // strtoull itself would skip leading spaces and accept a sign, turning "-1" into a huge limit,
  // so the first character must be a digit.
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  unsigned shift = 0;
  switch (*end) {
    case '\0': break;
    case 'k': case 'K': shift = 10; break;
    case 'm': case 'M': shift = 20; break;
    case 'g': case 'G': shift = 30; break;
    default: return 0;
  }
  // Only one letter may follow the digits, so "2GB" gives 0. The first test keeps end[1] from
  // being read past the terminator.
  if (*end != '\0' && end[1] != '\0') return 0;
  // Bits shifted out at the top would leave a small, wrong limit; such a value counts as no limit.
  if (shift > 0 && value > (~0ull >> shift)) return 0;
  return std::uint64_t(value) << shift;
}

namespace {

// An amount of memory as the message gives it: in MB below a GB, where a tenth of a GB would
// often read 0.0.
std::string MemoryText(std::uint64_t bytes) {
  constexpr double MiB = 1024.0 * 1024.0, GiB = 1024.0 * MiB;
  char text[40];
  if (double(bytes) < GiB)
    std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / MiB);
  else
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / GiB);
  return text;
}

std::string RefusalText(std::uint64_t width, std::uint64_t height, const std::string& step, std::uint64_t needed,
                        std::uint64_t memory) {
  return "The image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large to " + step +
         " here: it needs about " + MemoryText(needed) + " of memory, and this computer has " + MemoryText(memory) +
         " free.";
}

}  // namespace

std::uint64_t SystemAvailableMemoryBytes() {
  std::ifstream in("/proc/meminfo");
  std::ostringstream text;
  text << in.rdbuf();
  const std::uint64_t available = ParseMemAvailable(text.str());
  return available != 0 ? available : PhysicalMemoryBytes();
}

std::uint64_t WithinMemoryLimit(std::uint64_t available) {
  const std::uint64_t limit = ParseMemoryLimit(std::getenv("TILVAX_MEMORY_LIMIT"));
  // The cap can only lower a known figure: 8G set with 4 GB free stays 4 GB. With nothing known,
  // the cap is the figure.
  return limit != 0 && (available == 0 || limit < available) ? limit : available;
}

std::uint64_t AvailableMemoryBytes() { return WithinMemoryLimit(SystemAvailableMemoryBytes()); }

std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory) {
  if (auto text = CheckStepMemory(width, height, AnalysisBytesPerPixel, memory, "analyse"))
    return BitmapRefusal{std::move(*text), UnreadableBitmapCaption};
  return std::nullopt;
}

std::optional<std::string> CheckStepMemory(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel,
                                           std::uint64_t memory, const std::string& step) {
  const std::uint64_t needed = NeededMemory(width * height, bytesPerPixel);
  if (memory == 0 || needed <= memory) return std::nullopt;
  return RefusalText(width, height, step, needed, memory);
}
