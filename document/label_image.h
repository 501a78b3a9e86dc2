// The label map as an image file that other programs lay over the photograph: one sample per
// pixel whose value is the pixel's segment number, rows top first as every viewer shows the
// picture (LabelMap, and the raw --labels file, keep the bitmap's bottom-up rows).
//   PNG   16-bit grey, for segmentations whose numbers all fit (at most 65536 segments);
//   TIFF  32-bit unsigned integer samples, one band, deflate-compressed, for any count.
// Both are written through libvips (document/image_decoder.h starts it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "model/segmenter.h"

enum class LabelImageKind { Png16, Tiff32 };

// The kind a file name asks for by its ending (.png, .tif, .tiff, in any case); none for others.
std::optional<LabelImageKind> LabelImageKindFor(const std::string& path);
// The most segments a 16-bit sample numbers: 0 .. 65535.
inline constexpr std::uint64_t Png16SegmentLimit = 65536;

// Encodes s's finished label map (not pending, PixelCount entries) as `kind` into `out`.
// False, with `problem` saying why, when libvips did not start or failed; a PNG of more than
// Png16SegmentLimit segments is never asked for (the caller refuses it with its own message).
bool WriteLabelImage(const Segmenter& s, LabelImageKind kind, std::FILE* out, std::string& problem);
