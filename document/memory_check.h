// Whether this computer can hold the analysis of an image, and each step of it. Every array of
// the analysis is sized per pixel (planes, label map, pixel and contour lists, per-segment
// tables, of which there can be one per pixel), so what a step needs is a number of bytes per
// pixel; an image or a step that would need more than the memory still free is refused before
// it begins, instead of swapping or failing half-way through.
//
// The figures are the peaks tilvax-bench-memory (bench/memory_bench.cpp) measures for each
// step, the worst of noise, a checkerboard of single pixels (every pixel a segment: the most
// segments any image can have) and a photograph, from a freshly opened image and from an
// earlier analysis, rounded up. They count what a step allocates above what the document
// already holds when it starts, since that is no longer in the free memory. The code panel's
// code for every segment of such an image would more than double them, and is left out: its
// failure is caught like any other (operations/memory_guard.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/bmp_reader.h"

// The lightest complete analysis of a new image from nothing (the bitmap block, the packed
// image, the planes and a segmentation for outputs in which every pixel is a segment), the
// figure an image is checked against when it is opened: one that no method could analyse is
// refused at once.
inline constexpr std::uint64_t AnalysisBytesPerPixel = 192;

// The most a segmentation by `method` (SegmentMethodKind) allocates per pixel: for the window
// (every table kept, for the panels and the mouse) or for outputs only (the command line's last
// segmentation). Label and Group regroup the segments of the segmentation before and reuse
// most of its arrays.
std::uint64_t SegmentationBytesPerPixel(int method, bool outputsOnly);
// A Connect of any mode: the labels rewritten and the analysis run again, at worst over as
// many segments as before.
inline constexpr std::uint64_t ConnectBytesPerPixel = 55;
// A Merge stroke; taking in the enclosed segments traces the joined labels once more first.
inline constexpr std::uint64_t MergeBytesPerPixel(bool absorbEnclosed) { return absorbEnclosed ? 78 : 51; }

// What a step of bytesPerPixel needs for an image of `pixels`: a quarter more for what the
// allocator keeps back and what the measurements cannot see, and 32 MiB for the program itself.
std::uint64_t NeededMemory(std::uint64_t pixels, std::uint64_t bytesPerPixel);

// The installed physical memory in bytes, or 0 when it cannot be read.
std::uint64_t PhysicalMemoryBytes();
// The memory the system can give to this program without swapping: MemAvailable, or the
// physical memory where it is not reported; 0 when neither can be read. TILVAX_MEMORY_LIMIT
// (bytes, or with K, M or G) caps it, to leave room for other programs or to try the refusals.
std::uint64_t AvailableMemoryBytes();
// The two parts of AvailableMemoryBytes: what the system reports (MemAvailable, else the
// physical memory, else 0), and a figure capped by TILVAX_MEMORY_LIMIT.
std::uint64_t SystemAvailableMemoryBytes();
std::uint64_t WithinMemoryLimit(std::uint64_t available);
// A memory size as TILVAX_MEMORY_LIMIT gives it: digits, then nothing or one of K, M, G (powers
// of 1024, either case); 0 for anything else.
std::uint64_t ParseMemoryLimit(const char* text);
// MemAvailable in bytes from the text of /proc/meminfo, or 0 when it has none.
std::uint64_t ParseMemAvailable(const std::string& meminfo);
// A refusal when the analysis of width x height pixels needs more than `memory` bytes (0: no
// limit known), for opening an image.
std::optional<BitmapRefusal> CheckAnalysisMemory(std::uint64_t width, std::uint64_t height, std::uint64_t memory);
// The text of a refusal when a step of bytesPerPixel on width x height pixels needs more than
// `memory` bytes (0: no limit known); `step` completes "too large to ..." ("segment with
// Threshold").
std::optional<std::string> CheckStepMemory(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel,
                                           std::uint64_t memory, const std::string& step);
