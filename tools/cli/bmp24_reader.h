// A small reader for uncompressed 24-bit bottom-up BMP files, for the command-line tool,
// the tests and the benchmarks. Rows come back packed (no padding), row 0 first, which
// is the bottom row of the picture and the analysis's row y = 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Bmp24Image {
  std::uint32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Bgr;  // [3*Width*Height]
};

// Reads `path`; on failure returns false and says why in `error`.
inline bool ReadBmp24(const std::string& path, Bmp24Image& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t o) { return std::uint32_t(file[o] | file[o + 1] << 8); };
  const auto u32 = [&](std::size_t o) { return u16(o) | u16(o + 2) << 16; };
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    error = path + " is not a BMP file";
    return false;
  }
  const std::uint32_t offset = u32(10), headerSize = u32(14);
  const auto width = static_cast<std::int32_t>(u32(18)), height = static_cast<std::int32_t>(u32(22));
  if (headerSize < 40 || u16(26) != 1 || u16(28) != 24 || u32(30) != 0) {
    error = path + " is not an uncompressed 24-bit BMP";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = path + " has no pixels or stores its rows top-down";
    return false;
  }
  const std::uint64_t rowBytes = 3 * std::uint64_t(width), stride = (rowBytes + 3) & ~std::uint64_t{3};
  if (std::uint64_t(width) * std::uint64_t(height) > 0xFFFFFFFFull ||
      offset + stride * std::uint64_t(height) > file.size()) {
    error = path + " is truncated or too large";
    return false;
  }
  image.Width = std::uint32_t(width);
  image.Height = std::uint32_t(height);
  image.Bgr.resize(rowBytes * image.Height);
  for (std::uint32_t y = 0; y < image.Height; ++y)
    std::copy_n(file.begin() + std::ptrdiff_t(offset + stride * y), rowBytes, image.Bgr.begin() + std::ptrdiff_t(rowBytes * y));
  return true;
}
