// Small helpers shared by the renderer's files: one pixel written through DisplayOffset,
// and one segment's run of the segment-ordered pixel list. A pixel number at or above
// PixelCount is never written, so the buffer's bounds hold even for a damaged list.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/segmenter.h"

struct Bgr {
  std::uint8_t Blue, Green, Red;
};

inline void WritePixel(Segmenter& s, std::uint32_t p, Bgr colour) {
  if (p >= s.PixelCount) return;
  std::uint8_t* out = s.DisplayBuffer + DisplayOffset(s, 3 * std::size_t(p));
  out[0] = colour.Blue;
  out[1] = colour.Green;
  out[2] = colour.Red;
}

// Insides read the image's own bytes, so they need a complete packed copy as well.
inline bool CanPaintPixels(const Segmenter& s) {
  return s.DisplayBuffer != nullptr && s.PackedImage.size() >= 3 * std::size_t(s.PixelCount);
}

struct PixelRange {
  std::size_t Begin = 0, End = 0;
};

// Positions [SegmentPixelStart[i], SegmentPixelStart[i+1]) clipped to the list; empty for a
// segment the start table does not cover.
inline PixelRange SegmentPixelRange(const Segmenter& s, std::uint32_t i) {
  if (std::size_t(i) + 1 >= s.SegmentPixelStart.size()) return {};
  const std::size_t end = std::min<std::size_t>(s.SegmentPixelStart[i + 1], s.SegmentPixels.size());
  const std::size_t begin = std::min<std::size_t>(s.SegmentPixelStart[i], end);
  return {begin, end};
}
