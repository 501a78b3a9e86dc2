#include "document/frame_block.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t Read32(std::span<const std::uint8_t, 40> h, std::size_t at) {
  return std::uint32_t(h[at]) | std::uint32_t(h[at + 1]) << 8 | std::uint32_t(h[at + 2]) << 16 |
         std::uint32_t(h[at + 3]) << 24;
}

void Write32(VideoFormatHeader& h, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) h[at + i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

VideoFormatHeader MakeVideoFormat(std::uint32_t width, std::uint32_t height) {
  VideoFormatHeader h{};
  Write32(h, 0, 40);
  Write32(h, 4, width);
  Write32(h, 8, height);  // positive: bottom row first
  h[12] = 1;              // planes
  h[14] = 24;             // bits per pixel
  const std::uint64_t image = std::uint64_t(3 * std::uint64_t(width) + (width & 3)) * height;
  Write32(h, 20, image > UINT32_MAX ? 0 : std::uint32_t(image));
  return h;
}

std::uint64_t FrameHeaderBytes(std::span<const std::uint8_t, 40> header) {
  const std::uint32_t size = Read32(header, 0);
  return std::uint64_t(size == 0 ? 40 : size) + 4 * std::uint64_t(Read32(header, 32));
}

std::uint64_t FrameBlockSize(std::span<const std::uint8_t, 40> header) {
  std::uint64_t image = Read32(header, 20);
  if (image == 0) {
    // Rows are padded to 4 bytes; width x height x bits / 8 alone would make every block
    // of an odd width too short for its own rows.
    const std::uint64_t width = Read32(header, 4);
    const auto height = std::int32_t(Read32(header, 8));
    const std::uint64_t bits = std::uint64_t(header[14]) | std::uint64_t(header[15]) << 8;
    const std::uint64_t rows = std::uint64_t(height < 0 ? -std::int64_t(height) : height);
    image = (width * bits + 31) / 32 * 4 * rows;
  }
  if (image == 0) return 0;
  return FrameHeaderBytes(header) + image;
}

std::optional<std::size_t> CopyFrameIntoBlock(std::span<std::uint8_t> block, std::span<const std::uint8_t, 40> header,
                                              std::span<const std::uint8_t> frame) {
  const std::uint64_t start = FrameHeaderBytes(header);
  // A header that claims more than the block holds would make the room negative, which in
  // unsigned arithmetic is a huge copy.
  if (block.size() < header.size() || start > block.size()) return std::nullopt;
  std::memcpy(block.data(), header.data(), header.size());
  const std::size_t count = std::min<std::size_t>(block.size() - std::size_t(start), frame.size());
  if (count > 0) std::memcpy(block.data() + start, frame.data(), count);
  return count;
}
