// Small bitmaps built in code for the loader tests: a header with chosen fields, then rows
// whose bytes tell their stored row, column and channel apart, padding bytes 0xEE.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/test_support.h"

struct BmpLayout {
  std::int32_t Width = 2;
  std::int32_t Height = 2;
  std::uint16_t BitCount = 24;
  std::uint32_t Compression = 0;
  std::uint32_t ColoursUsed = 0;
  std::uint32_t HeaderSize = 40;
  bool BmType = true;            // the file starts with "BM"
  std::int64_t StoredRows = -1;  // rows actually written; -1 = all |Height|
  std::size_t TrailingBytes = 0;  // after the last row
  std::size_t Gap = 0;            // bytes 0x77 between the colour table and the rows
  std::int64_t StoredOffset = -1;  // the file header's pixel-data offset; -1 = 54
};

// Byte k (0 blue, 1 green, 2 red) of pixel x in stored row `row`.
inline std::uint8_t PatternByte(std::size_t row, std::size_t x, std::size_t k) {
  return std::uint8_t(1 + 37 * row + 11 * x + 3 * k);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
}

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8);
}

// The bitmap block: info header (HeaderSize bytes, at least the 40 that carry the fields,
// at most 124), masks when a 40-byte header has compression 3, the colour table (at most
// 256 entries written), the rows, the trailer.
inline std::vector<std::uint8_t> MakeDib(const BmpLayout& bmp) {
  // Hostile header and table sizes are only claimed, not written out.
  const std::size_t header = bmp.HeaderSize < 40 ? 40 : bmp.HeaderSize > 124 ? 124 : bmp.HeaderSize;
  std::vector<std::uint8_t> b(header, 0);
  Put32(b, 0, bmp.HeaderSize);
  Put32(b, 4, std::uint32_t(bmp.Width));
  Put32(b, 8, std::uint32_t(bmp.Height));
  Put16(b, 12, 1);
  Put16(b, 14, bmp.BitCount);
  Put32(b, 16, bmp.Compression);
  Put32(b, 32, bmp.ColoursUsed);
  if (bmp.HeaderSize == 40 && bmp.Compression == 3) b.insert(b.end(), 12, 0xAA);
  b.insert(b.end(), 4 * std::size_t(bmp.ColoursUsed > 256 ? 256 : bmp.ColoursUsed), 0xCC);
  b.insert(b.end(), bmp.Gap, 0x77);
  const std::size_t width = bmp.Width > 0 ? std::size_t(bmp.Width) : 0;
  const std::int64_t allRows = bmp.Height < 0 ? -std::int64_t(bmp.Height) : bmp.Height;
  const std::int64_t rows = bmp.StoredRows >= 0 ? bmp.StoredRows : allRows;
  for (std::size_t r = 0; r < std::size_t(rows); ++r) {
    for (std::size_t x = 0; x < width; ++x)
      for (std::size_t k = 0; k < 3; ++k) b.push_back(PatternByte(r, x, k));
    b.insert(b.end(), width & 3, 0xEE);
  }
  b.insert(b.end(), bmp.TrailingBytes, 0x55);
  return b;
}

inline std::vector<std::uint8_t> MakeBmpFile(const BmpLayout& bmp) {
  std::vector<std::uint8_t> file(14, 0);
  file[0] = bmp.BmType ? 'B' : 'P';
  file[1] = bmp.BmType ? 'M' : '6';
  const std::vector<std::uint8_t> dib = MakeDib(bmp);
  Put32(file, 2, std::uint32_t(14 + dib.size()));
  // By default at or before the true row offset, where the loader keeps its own start.
  Put32(file, 10, std::uint32_t(bmp.StoredOffset >= 0 ? bmp.StoredOffset : 14 + 40));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// Writes bytes to a fresh file in the test's temporary directory and returns its path.
inline std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = TempPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}
