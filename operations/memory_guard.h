// What an operation does when memory runs out under it.
//
// Two lines of defence. Before a step that needs much memory (a segmentation, a join) the
// operation asks RequireMemory, which refuses the step before anything changes when the
// memory it needs is not free: the document keeps its image and its analysis. Underneath,
// whatever still fails to allocate ends the operation with std::bad_alloc, caught where the
// user's command came in (the window's event loop, the command line's main); on the way the
// SegmentationRebuild guards of the steps it passes leave an image without segments, never
// half of a segmentation.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "model/segmenter.h"

// A step refused before it began, because the memory it needs is not free; nothing was
// changed. It is a bad_alloc so that every place that catches running out of memory reports
// it, with its own text.
class MemoryRefusal : public std::bad_alloc {
 public:
  explicit MemoryRefusal(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A reading of the memory the system reports free, and when it was taken.
struct FreeMemoryReading {
  std::uint64_t Bytes = 0;  // 0: none taken, or nothing could be read
  std::chrono::steady_clock::time_point At{};
};
// How long a reading serves the steps after it.
inline constexpr std::chrono::milliseconds FreeMemoryReadingLife{1000};
// Whether `last` may stand for a fresh reading for a step that needs `needed` bytes at `now`:
// it is recent, and the step needs at most half of it, so a step near the limit (and with it
// every refusal) is judged on a fresh reading.
bool ReadingServes(const FreeMemoryReading& last, std::uint64_t needed, std::chrono::steady_clock::time_point now);

// Throws MemoryRefusal when a step allocating bytesPerPixel per pixel of s's image (with the
// margin of document/memory_check.h) needs more than the memory free now; `step` completes
// "too large to ..." in the message ("segment with Edge Dif").
void RequireMemory(const Segmenter& s, std::uint64_t bytesPerPixel, const std::string& step);
// RequireMemory for a segmentation by `method` (SegmentMethodKind) for the window or for
// outputs only.
void RequireSegmentationMemory(const Segmenter& s, int method, bool outputsOnly);

// Guards a step that rebuilds s's segmentation in place: when an exception leaves the scope
// of the guard, what the step built so far is dropped with the rest of the segmentation, and
// the display shows the image. A refusal thrown before the guard exists changes nothing.
class SegmentationRebuild {
 public:
  explicit SegmentationRebuild(Segmenter& s) noexcept : s_(s), uncaught_(std::uncaught_exceptions()) {}
  ~SegmentationRebuild();
  SegmentationRebuild(const SegmentationRebuild&) = delete;
  SegmentationRebuild& operator=(const SegmentationRebuild&) = delete;

 private:
  Segmenter& s_;
  int uncaught_;
};

// The message box of an operation that memory ran out under: a refusal's own text, or what
// is true of every other case.
inline constexpr const char* OutOfMemoryCaption = "Not enough memory";
inline constexpr const char* OutOfMemoryText =
    "There is not enough memory to finish this.\n\nWhat could not be finished was given up; the image is kept.";
std::string OutOfMemoryMessage(const std::bad_alloc& failure);
// Shows that message box, for the window's event loop.
void ShowOutOfMemory(const std::bad_alloc& failure);
