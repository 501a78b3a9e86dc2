// The 256-colour palette of the Label display style, as three byte planes: entry k is
// (Blue[k], Green[k], Red[k]) with Blue[k] = 327k mod 256 and the green and red planes a
// third and two thirds of the byte range further on, so neighbouring entries differ strongly.
#pragma once

#include <array>
#include <cstdint>

#include "model/segmenter.h"

struct LabelPalette {
  std::array<std::uint8_t, 256> Blue{}, Green{}, Red{};
};

// The palette, built once on first use and constant afterwards.
const LabelPalette& TheLabelPalette();
// Segment i's palette entry: SegmentPixels[SegmentPixels[i]] mod 256. It depends only on the
// segmentation, so a segment keeps its colour until the image is segmented again.
std::uint8_t LabelPaletteEntry(const Segmenter& s, std::uint32_t segment);
