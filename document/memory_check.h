// Whether this computer can hold the analysis of an image. Every analysis array is sized
// per pixel (planes, label map, pixel and contour lists, code outputs), at most about
// AnalysisBytesPerPixel bytes in all, so an image that would need more than the memory still
// free is refused when it is opened instead of swapping or failing half-way through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/bmp_reader.h"

// The peak of the live allocations per pixel of a noise image (the most segments) analysed
// with both kinds of code, as tilvax-bench-memory measures it (71; a photograph needs 33),
// plus room for what the allocator keeps back and for the output files' buffers. The code
// text itself, when the user selects every segment of such an image, comes on top.
inline constexpr std::uint64_t AnalysisBytesPerPixel = 84;

// The installed physical memory in bytes, or 0 when it cannot be read.
std::uint64_t PhysicalMemoryBytes();
// The memory the system can give to a new program without swapping: MemAvailable, or the
// physical memory where it is not reported; 0 when neither can be read.
std::uint64_t AvailableMemoryBytes();
// MemAvailable in bytes from the text of /proc/meminfo, or 0 when it has none.
std::uint64_t ParseMemAvailable(const std::string& meminfo);
// A refusal when width x height pixels need more than `memory` bytes (0: no limit known).
std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory);
