/*
 * Carries pictures between top-first RGB samples and a document's bottom-first BGR rows, reversing
 * both the row order and the three samples of each pixel. Going in, AttachPixels fills a whole
 * block, gives it to the document and attaches the image only once the block was accepted. Coming
 * out, the two copy functions write rows without gaps, so the caller must supply 3 * Width *
 * Height bytes.
 */
#include "python/image_pixels.h"

#include "document/decoded_block.h"
#include "document/tilvax_doc.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"

std::optional<std::string> AttachPixels(CTilvaxDoc& doc, const RgbPixels& p, const AnalysisOptions& options) {
  std::optional<std::vector<std::uint8_t>> block = NewDecodedBlock(p.Width, p.Height);
  if (!block) return "there is not enough memory to hold it";
  for (std::uint32_t y = 0; y < p.Height; ++y) {
    std::uint8_t* out = block->data() + DecodedPixelOffset(p.Width, p.Height, 0, y);
    // The product is signed, so a stride may run backwards: with RowStride -12, row 2 starts 24
    // bytes before Data.
    const std::uint8_t* row = p.Data + std::ptrdiff_t(y) * p.RowStride;
    for (std::uint32_t x = 0; x < p.Width; ++x, out += 3) {
      const std::uint8_t* pixel = row + std::ptrdiff_t(x) * p.ColumnStride;
      out[0] = pixel[2 * p.SampleStride];
      out[1] = pixel[p.SampleStride];
      out[2] = pixel[0];
    }
  }
  // The same checks as a pasted bitmap's: its size and the memory its analysis needs.
  if (doc.TakeBitmapBlock(std::move(*block))) return doc.ReadFailure;
  AttachImage(doc.Seg, options);
  return std::nullopt;
}

std::string ReadFailureOf(const CTilvaxDoc& doc) {
  return doc.ReadFailure.empty() ? "it cannot be read" : doc.ReadFailure;
}

std::optional<std::string> ReadImageInto(CTilvaxDoc& doc, const std::string& path) {
  doc.SetSourcePath(path);
  if (!LoadImage(doc, ImageSourceKind::File)) return ReadFailureOf(doc);
  return std::nullopt;
}

void CopyPackedImageRgb(const Segmenter& s, std::uint8_t* out) {
  const std::size_t rowBytes = 3 * std::size_t(s.Width);
  for (std::uint32_t y = 0; y < s.Height; ++y) {
    // With Height 4, output row 0 comes from stored row 3.
    const std::uint8_t* in = s.PackedImage.data() + rowBytes * (s.Height - 1 - y);
    for (std::size_t x = 0; x < rowBytes; x += 3, out += 3) {
      out[0] = in[x + 2];
      out[1] = in[x + 1];
      out[2] = in[x];
    }
  }
}

void CopyDisplayRgb(const Segmenter& s, std::uint8_t* out) {
  const std::size_t rowBytes = 3 * std::size_t(s.Width);
  for (std::uint32_t y = 0; y < s.Height; ++y) {
    // Steps by RowStride, padding included, while only rowBytes are copied: 5 pixels fill 15 bytes
    // of a row padded to 16.
    const std::uint8_t* in = s.DisplayBuffer + std::size_t(s.RowStride) * (s.Height - 1 - y);
    for (std::size_t x = 0; x < rowBytes; x += 3, out += 3) {
      out[0] = in[x + 2];
      out[1] = in[x + 1];
      out[2] = in[x];
    }
  }
}
