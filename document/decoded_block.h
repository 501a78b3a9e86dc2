// The bitmap block a decoded image becomes: every file that is not a 24-bit BMP (those are
// taken as they are) ends up as a 40-byte info header (24 bits per pixel, no compression, no
// colour table, positive height) followed directly by Height rows of
// RowStride = 3*Width + (Width & 3) bytes, blue, green, red per pixel, the bottom row of the
// picture first, padding bytes 0. That is the block bmp_reader.h describes, so the document
// checks and takes it exactly as it takes a BMP file's, and nothing downstream can tell.
//
// The conversions every decoder shares, so that all formats agree to the last bit:
//   16-bit sample v  -> (v*255 + 32767) / 65535, the nearest 8-bit value;
//   colour c under alpha a (both of n bits, M = 2^n - 1) over white -> (c*a + M*(M-a) + M/2) / M,
//   done at the sample's own depth before a 16-bit result is brought to 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/bmp_reader.h"

// What a decoder hands back: a block, or the refusal the user sees, or neither when the
// block could not be allocated (a silent failure, as for a BMP that does not fit).
struct DecodedImage {
  std::optional<std::vector<std::uint8_t>> Block;
  std::optional<BitmapRefusal> Refusal;
  std::uint32_t Pages = 1;  // pages (or frames) the file holds; only the first is decoded
};

// Caption of the refusals of damaged or oversized image files other than BMPs.
inline constexpr const char* UnreadableImageCaption = "Unreadable image";

// A block of width x height with its header written and every row byte 0; nullopt when the
// memory cannot be had.
std::optional<std::vector<std::uint8_t>> NewDecodedBlock(std::uint32_t width, std::uint32_t height);
// Bytes from one row of a decoded block to the next.
inline std::size_t DecodedRowStride(std::uint32_t width) { return 3 * std::size_t(width) + (width & 3); }
// Offset of the picture's pixel (x, y), y counted from the top, in a decoded block of that
// height: rows are stored bottom row first.
inline std::size_t DecodedPixelOffset(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y) {
  return BitmapInfoHeaderSize + DecodedRowStride(width) * (height - 1 - std::size_t(y)) + 3 * std::size_t(x);
}

constexpr std::uint8_t EightBitSample(std::uint16_t v) { return std::uint8_t((std::uint32_t(v) * 255 + 32767) / 65535); }
constexpr std::uint8_t OverWhite8(std::uint8_t c, std::uint8_t a) {
  return std::uint8_t((std::uint32_t(c) * a + 255u * (255u - a) + 127) / 255);
}
constexpr std::uint16_t OverWhite16(std::uint16_t c, std::uint16_t a) {
  return std::uint16_t((std::uint64_t(c) * a + 65535ull * (65535u - a) + 32767) / 65535);
}

// The refusal of an image of width x height pixels that no analysis could hold, by the same
// rules as a BMP's: more than MaxBitmapPixels, or more memory than `memory` (0: no limit known).
std::optional<BitmapRefusal> CheckDecodedSize(std::uint64_t width, std::uint64_t height, std::uint64_t memory);
