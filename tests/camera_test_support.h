// Frames for the fake camera, built in code: known colours in the formats devices send.
#pragma once

#include <cstdint>
#include <vector>

#include "document/fake_camera.h"
#include "document/frame_conversion.h"

// A w x h BGR24 frame (top row first, packed) whose pixel (x, y) is (b, g, r) = (x, y, seed).
inline FakeFrame PatternFrame(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
  FakeFrame f;
  f.Format = {w, h, PixelFormatBgr24, 3 * w};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) f.Bytes.insert(f.Bytes.end(), {std::uint8_t(x), std::uint8_t(y), seed});
  return f;
}

// Blue, green, red of pixel (x, y), y counted from the top, in converted bottom-up rows.
inline const std::uint8_t* StoredPixel(const std::vector<std::uint8_t>& rows, std::size_t offset, std::uint32_t w,
                                       std::uint32_t h, std::uint32_t x, std::uint32_t y) {
  return rows.data() + offset + std::size_t(BgrRowStride(w)) * (h - 1 - y) + 3 * std::size_t(x);
}
