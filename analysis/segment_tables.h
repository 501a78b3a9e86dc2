// The three tables of a segmentation that tilvax-cli writes beside the display, handed to
// `put` in consecutive blocks, so that a noise image's quarter of a million segments or its
// label map are never held twice:
//   feature table  "index" and the 34 feature labels without their trailing blanks, then one
//                  row per segment: its number and its 34 values, tab-separated, "\n" after
//                  each line. Pixel values are written in the shortest form that reads back as
//                  the same float; calibrated ones, each the double product of the value and
//                  its feature's unit factor, with nine significant digits.
//   label map      per pixel, pixel 0 (the bottom row's first) first, its segment number as 4
//                  little-endian bytes.
//   topology       per segment "index parent touches-border neighbours...\n", one blank between,
//                  parent PixelCount when there is none, touches-border 1 or 0.
// Blocks end at line ends. Each reads a finished analysis: features, label map (not pending)
// and neighbour table.
#pragma once

#include <functional>
#include <string_view>

#include "model/segmenter.h"

using TextBlocks = std::function<void(std::string_view)>;

void FeatureTableBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put);
void LabelMapBlocks(const Segmenter& s, const TextBlocks& put);
void TopologyBlocks(const Segmenter& s, const TextBlocks& put);
