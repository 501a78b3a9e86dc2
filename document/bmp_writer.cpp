/*
 * Builds the 54 header bytes in memory, little-endian, then gives WriteFileSafely a callback that
 * succeeds only if header and rows both go out whole.
 */
#include "document/bmp_writer.h"

#include <cstdio>
#include <vector>

#include "base/safe_write.h"

namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

}  // namespace

bool WriteBmp24(const std::string& path, const std::uint8_t* rows, std::uint32_t width, std::uint32_t height) {
  // Width & 3 is exactly the padding a row needs: 5 pixels take 15 bytes plus 1, making 16.
  const std::size_t stride = 3 * std::size_t{width} + (width & 3);
  const std::size_t pixelBytes = stride * height;
  // The size fields hold 32 bits, so a larger total must be refused before the casts below cut it
  // short.
  if (pixelBytes + 54 > 0xFFFFFFFFu) return false;
  std::vector<std::uint8_t> header(54, 0);
  header[0] = 'B', header[1] = 'M';
  Put32(header, 2, std::uint32_t(54 + pixelBytes));
  Put32(header, 10, 54);
  Put32(header, 14, 40);
  Put32(header, 18, width);
  // A positive height marks the rows as bottom-up.
  Put32(header, 22, height);
  Put16(header, 26, 1);
  Put16(header, 28, 24);
  Put32(header, 34, std::uint32_t(pixelBytes));
  return WriteFileSafely(path, [&](std::FILE* out) {
           return std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                  std::fwrite(rows, 1, pixelBytes, out) == pixelBytes;
         }) == WriteOutcome::Written;
}
