/*
 * Allocates decoded blocks and judges image sizes. Failed allocation gives nullopt without a
 * message, while an excessive size gives a refusal with text.
 */
#include "document/decoded_block.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "document/frame_block.h"
#include "document/memory_check.h"

std::optional<std::vector<std::uint8_t>> NewDecodedBlock(std::uint32_t width, std::uint32_t height) {
  // The camera's frame header is exactly this header: 24 bits, bottom-up, image size set.
  const VideoFormatHeader header = MakeVideoFormat(width, height);
  std::vector<std::uint8_t> block;
  try {
    // Resizing zero-fills the new bytes, so row padding is already 0 and decoders need to write
    // pixels only.
    block.resize(BitmapInfoHeaderSize + DecodedRowStride(width) * height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  std::copy(header.begin(), header.end(), block.begin());
  return block;
}

std::optional<BitmapRefusal> CheckDecodedSize(std::uint64_t width, std::uint64_t height, std::uint64_t memory) {
  // The 64-bit product keeps 65536 x 65536 at 4294967296, where 32 bits would wrap to 0 and pass.
  if (width * height > MaxBitmapPixels)
    return BitmapRefusal{"The image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is too large to open.",
                         UnreadableImageCaption};
  return CheckAnalysisMemory(width, height, memory);
}
