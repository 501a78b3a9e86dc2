// Small helpers shared by the renderer's files: one pixel written at its DisplayOffset,
// and one segment's run of the segment-ordered pixel list. A pixel number at or above
// PixelCount is never written, so the buffer's bounds hold even for a damaged list.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/segmenter.h"

struct DisplayColour {
  std::uint8_t Blue, Green, Red;
};

inline std::size_t PixelOffset(const Segmenter& s, std::uint32_t p) {
  return DisplayPixelOffset(p, s.Width, std::size_t(s.RowPadding));
}

// The buffer's geometry copied out of the Segmenter: byte stores may alias any field, so a
// loop that reads them through the Segmenter reloads them for every pixel.
struct PixelSink {
  std::uint8_t* Buffer;
  std::uint32_t Width, PixelCount;
  std::size_t Padding;

  explicit PixelSink(const Segmenter& s)
      : Buffer(s.DisplayBuffer), Width(s.Width), PixelCount(s.PixelCount), Padding(std::size_t(s.RowPadding)) {}

  void Write(std::uint32_t p, DisplayColour colour) const {
    if (p >= PixelCount) return;
    std::uint8_t* out = Buffer + DisplayPixelOffset(p, Width, Padding);
    out[0] = colour.Blue;
    out[1] = colour.Green;
    out[2] = colour.Red;
  }
};

inline void WritePixel(Segmenter& s, std::uint32_t p, DisplayColour colour) {
  if (p >= s.PixelCount) return;
  std::uint8_t* out = s.DisplayBuffer + PixelOffset(s, p);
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
