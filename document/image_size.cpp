/*
 * Changes the row area behind a bitmap's headers to a new size, then updates the header fields and
 * the Segmenter's geometry from the same numbers so that they agree.
 */
#include "document/image_size.h"

#include "document/bmp_reader.h"
#include "document/tilvax_doc.h"

namespace {

// Info header fields, little-endian: width at 4, height at 8, image byte count at 20.
void Put32(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
  for (std::size_t k = 0; k < 4; ++k) block[at + k] = std::uint8_t(value >> (8 * k));
}

}  // namespace

void ResizeDocumentImage(CTilvaxDoc& doc, std::uint32_t width, std::uint32_t height) {
  Segmenter& s = doc.Seg;
  const std::size_t rowsAt = PixelRowOffset(doc.BitmapBlock);
  // Rows end on 4-byte boundaries: 3 x width + width % 4 is a multiple of 4, as with width 5, 15 +
  // 1 = 16.
  const std::uint32_t padding = width & 3;
  const std::size_t stride = 3 * std::size_t(width) + padding;
  doc.BitmapBlock.resize(rowsAt + stride * height, 0);
  Put32(doc.BitmapBlock, 4, width);
  Put32(doc.BitmapBlock, 8, height);
  Put32(doc.BitmapBlock, 20, std::uint32_t(stride * height));
  s.Width = width;
  s.Height = height;
  s.PixelCount = width * height;
  s.RowPadding = std::int32_t(padding);
  s.RowStride = std::int32_t(stride);
  // Taken last, since the resize may have moved the block.
  s.DisplayBuffer = doc.BitmapBlock.data() + rowsAt;
}
