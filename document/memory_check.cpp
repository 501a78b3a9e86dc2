/*
 * Estimates the memory an image's analysis needs and compares it with a limit the caller passes
 * in, giving a refusal text when it is too large. The limit can come from the system queries here,
 * where 0 means unknown.
 */
#include "document/memory_check.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::uint64_t ParseMemAvailable(const std::string& meminfo) {
  std::istringstream lines(meminfo);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long kib = 0;
    // Lines with another label convert nothing and are skipped; a value of 2048 gives 2097152
    // bytes.
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) return std::uint64_t(kib) * 1024;
  }
  return 0;
}

std::uint64_t AvailableMemoryBytes() {
  std::ifstream in("/proc/meminfo");
  std::ostringstream text;
  text << in.rdbuf();
  const std::uint64_t available = ParseMemAvailable(text.str());
  // An unopened file leaves the text empty, which parses to 0 and so also falls back to physical
  // memory.
  return available != 0 ? available : PhysicalMemoryBytes();
}

std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory) {
  const std::uint64_t needed = width * height * AnalysisBytesPerPixel;
  // Needing exactly the available amount is still accepted.
  if (memory == 0 || needed <= memory) return std::nullopt;
  constexpr double GiB = 1024.0 * 1024.0 * 1024.0;
  char text[200];
  std::snprintf(text, sizeof text,
                "The image of %llu x %llu pixels is too large to analyse here: it needs about %.1f GB of memory, "
                "and this computer has %.1f GB free.",
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), double(needed) / GiB,
                double(memory) / GiB);
  return BitmapRefusal{text, UnreadableBitmapCaption};
}
