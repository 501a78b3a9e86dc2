/*
 * Encodes a segmenter's label map as a one-channel PNG or TIFF, turning its rows top first before
 * the image encoder gets them.
 */
#include "document/label_image.h"

#include <vector>

#include "document/image_encoder.h"

namespace {

// The labels turned top row first, in samples of the kind's width.
template <class Sample>
std::vector<Sample> TopRowFirst(const Segmenter& s) {
  std::vector<Sample> samples(s.PixelCount);
  const std::size_t width = s.Width;
  for (std::size_t y = 0; y < s.Height; ++y) {
    const std::uint32_t* row = s.LabelMap.data() + width * y;
    // The label map starts with the bottom row: at Height 3, row 0 goes to output row 2.
    Sample* out = samples.data() + width * (s.Height - 1 - y);
    for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<Sample>(row[x]);
  }
  return samples;
}

}  // namespace

std::optional<LabelImageKind> LabelImageKindFor(const std::string& path) {
  switch (ImageFileFormatOf(path)) {
    case ImageFileFormat::Png: return LabelImageKind::Png16;
    case ImageFileFormat::Tiff: return LabelImageKind::Tiff32;
    default: return std::nullopt;
  }
}

std::optional<std::string> EncodeLabelImage(const Segmenter& s, LabelImageKind kind) {
  ExpectLabels(s);
  // The temporary vector lives until the full return expression is done, so the pointer stays
  // valid throughout the encoding.
  if (kind == LabelImageKind::Png16)
    return EncodeSingleChannel(ImageFileFormat::Png, TopRowFirst<std::uint16_t>(s).data(), s.Width, s.Height);
  return EncodeSingleChannel(ImageFileFormat::Tiff, TopRowFirst<std::uint32_t>(s).data(), s.Width, s.Height);
}
