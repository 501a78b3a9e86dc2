// Pictures between numpy's layout and a document's: numpy holds RGB samples, the top row
// first, at any byte strides (a view, a Fortran-ordered copy); a document holds a bitmap
// block of blue-green-red rows, the bottom row first, each padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"

class CTilvaxDoc;
struct Segmenter;

// An H x W x 3 uint8 picture somewhere in memory: sample (y, x, c) at
// Data + y * RowStride + x * ColumnStride + c * SampleStride (strides in bytes, any sign).
struct RgbPixels {
  const std::uint8_t* Data = nullptr;
  std::uint32_t Width = 0, Height = 0;
  std::ptrdiff_t RowStride = 0, ColumnStride = 0, SampleStride = 0;
};

// The pixels become doc's image, attached for `options` as an opened image is. On a refusal
// (an image no analysis could hold) returns why, as one line, and doc keeps what it had.
std::optional<std::string> AttachPixels(CTilvaxDoc& doc, const RgbPixels& pixels, const AnalysisOptions& options);
// The image file at `path` decoded as File > Open decodes it, into doc (not attached for an
// analysis). Returns why not, as a terminal's line says it, when it cannot be read.
std::optional<std::string> ReadImageInto(CTilvaxDoc& doc, const std::string& path);
// Why LoadImageFile refused doc's file, as tilvax-cli says it.
std::string ReadFailureOf(const CTilvaxDoc& doc);
// s's packed image (bottom row first, BGR) as RGB rows from the top: H * W * 3 bytes.
void CopyPackedImageRgb(const Segmenter& s, std::uint8_t* out);
// s's display buffer (padded BGR rows, bottom first) as RGB rows from the top.
void CopyDisplayRgb(const Segmenter& s, std::uint8_t* out);
