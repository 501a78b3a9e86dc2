// Whether this computer can hold the analysis of an image. Every analysis array is sized
// per pixel (planes, label map, pixel and contour lists), about AnalysisBytesPerPixel bytes
// in all, so an image that would need more than the physical memory is refused when it is
// opened instead of failing half-way through a segmentation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/bmp_reader.h"

inline constexpr std::uint64_t AnalysisBytesPerPixel = 128;

// The installed physical memory in bytes, or 0 when it cannot be read.
std::uint64_t PhysicalMemoryBytes();
// A refusal when width x height pixels need more than `memory` bytes (0: no limit known).
std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory);
