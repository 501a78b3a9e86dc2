// Small helpers shared by the renderer's files: one pixel written at its DisplayOffset,
// and one segment's run of the segment-ordered pixel list. A pixel number at or above
// PixelCount is never written, so the buffer's bounds hold even for a damaged list.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/segmenter.h"

struct Bgr {
  std::uint8_t Blue, Green, Red;
};

// DisplayOffset(s, 3p), from the pixel number: the row is p / Width in 32 bits, and rows
// without padding need no division at all. The 64-bit division of the general mapping cost
// about two thirds of a full render at 1920 x 1080.
inline std::size_t PixelOffset(const Segmenter& s, std::uint32_t p) {
  const std::size_t o = 3 * std::size_t(p);
  if (s.RowPadding == 0) return o;
  return o + std::size_t(p / s.Width) * std::size_t(s.RowPadding);
}

// The buffer's geometry copied out of the Segmenter: byte stores may alias any field, so a
// loop that reads them through the Segmenter reloads them for every pixel.
struct PixelSink {
  std::uint8_t* Buffer;
  std::uint32_t Width, PixelCount;
  std::size_t Padding;

  explicit PixelSink(const Segmenter& s)
      : Buffer(s.DisplayBuffer), Width(s.Width), PixelCount(s.PixelCount), Padding(std::size_t(s.RowPadding)) {}

  void Write(std::uint32_t p, Bgr colour) const {
    if (p >= PixelCount) return;
    std::size_t o = 3 * std::size_t(p);
    if (Padding != 0) o += std::size_t(p / Width) * Padding;  // DisplayOffset(s, 3p)
    std::uint8_t* out = Buffer + o;
    out[0] = colour.Blue;
    out[1] = colour.Green;
    out[2] = colour.Red;
  }
};

inline void WritePixel(Segmenter& s, std::uint32_t p, Bgr colour) {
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
