// The three tables of a segmentation that tilvax-cli writes beside the display, handed to
// `put` in consecutive blocks, so that a noise image's quarter of a million segments or its
// label map are never held twice:
//   feature table  "index" and the 34 feature labels without their trailing blanks, then one
//                  row per segment: its number and its 34 values, tab-separated, "\n" after
//                  each line. Pixel values are written in the shortest form that reads back as
//                  the same float; calibrated ones, each the double product of the value and
//                  its feature's unit factor, with nine significant digits.
//   feature CSV    the same rows as RFC 4180 comma-separated values for spreadsheets and data
//                  frames: the header "index" and the snake_case FeatureKeys, fields quoted
//                  where they hold a comma, a quote or a line break, "\r\n" after each record.
//                  A value that is no number is written "nan", "inf" or "-inf" in both forms.
//   label map      per pixel, pixel 0 (the bottom row's first) first, its segment number as 4
//                  little-endian bytes.
//   topology       per segment "index parent touches-border neighbours...\n", one blank between,
//                  parent PixelCount when there is none, touches-border 1 or 0.
// Blocks end at line ends. Each reads a finished analysis: features, label map (not pending)
// and neighbour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/segmenter.h"

using TextBlocks = std::function<void(std::string_view)>;

void FeatureTableBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put);
void FeatureCsvBlocks(const Segmenter& s, bool calibrated, const TextBlocks& put);
// Feature k of segment seg as the tables write it, from `first`; returns the end. Room for
// FeatureValueChars characters is needed.
inline constexpr std::size_t FeatureValueChars = 24;
char* WriteFeatureValue(char* first, const Segmenter& s, std::uint32_t seg, int k, bool calibrated);
// std::to_chars(first, first + FeatureValueChars, value): the shortest text that reads back as
// the same float. Whole numbers below 100000 in size, most of the values of a noise image's
// small segments, take the integer conversion, several times faster and the same text (plain
// to_chars picks the fixed form for them: an exponent form is never shorter).
char* WriteShortestFloat(char* first, float value);
// One field of a CSV record, quoted when RFC 4180 asks for it (a comma, a quote, CR or LF).
std::string CsvField(std::string_view text);
void LabelMapBlocks(const Segmenter& s, const TextBlocks& put);
void TopologyBlocks(const Segmenter& s, const TextBlocks& put);
