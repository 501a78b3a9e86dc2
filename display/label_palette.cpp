#include "display/label_palette.h"

namespace {

LabelPalette BuildLabelPalette() {
  LabelPalette palette;
  for (unsigned k = 0; k < 256; ++k) {
    const unsigned blue = (327 * k) % 256;
    palette.Blue[k] = std::uint8_t(blue);
    palette.Green[k] = std::uint8_t((blue + 85) % 256);
    palette.Red[k] = std::uint8_t((blue + 170) % 256);
  }
  return palette;
}

}  // namespace

const LabelPalette& TheLabelPalette() {
  static const LabelPalette palette = BuildLabelPalette();
  return palette;
}

std::uint8_t LabelPaletteEntry(const Segmenter& s, std::uint32_t segment) {
  // Both look-ups stay inside the list: a segment number and a pixel number are each
  // below PixelCount, the list's length. The guard only covers a list that is absent.
  if (segment >= s.SegmentPixels.size()) return 0;
  const std::uint32_t position = s.SegmentPixels[segment];
  if (position >= s.SegmentPixels.size()) return 0;
  return std::uint8_t(s.SegmentPixels[position] % 256);
}
