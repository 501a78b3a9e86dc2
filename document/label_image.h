// The label map as an image file that other programs lay over the photograph: one sample per
// pixel whose value is the pixel's segment number, rows top first as every viewer shows the
// picture (LabelMap, and the raw --labels file, keep the bitmap's bottom-up rows).
//   PNG   16-bit grey, for segmentations whose numbers all fit (at most 65536 segments);
//   TIFF  32-bit unsigned grey samples, for any count.
// Encoded by the image encoder (document/image_encoder.h), losslessly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/segmenter.h"

enum class LabelImageKind { Png16, Tiff32 };

// The kind a file name asks for by its ending (.png, .tif, .tiff, in any case); none for others.
std::optional<LabelImageKind> LabelImageKindFor(const std::string& path);
// The most segments a 16-bit sample numbers: 0 .. 65535.
inline constexpr std::uint64_t Png16SegmentLimit = 65536;

// The file's bytes for s's finished label map (not pending, PixelCount entries); none when
// the encoder fails. A PNG of more than Png16SegmentLimit segments is never asked for (the
// caller refuses it with its own message).
std::optional<std::string> EncodeLabelImage(const Segmenter& s, LabelImageKind kind);
