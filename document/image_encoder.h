// Writing pictures as image files: the one place that encodes them. The format follows the
// file name's ending, in any case: .png is PNG, .tif and .tiff TIFF, .jpg and .jpeg JPEG,
// and any other name a 24-bit BMP exactly as bmp_writer.h writes it.
//
// Two kinds of picture come in:
//   colour rows     Height rows of RowStride = 3*Width + (Width & 3) bytes, blue, green, red
//                   per pixel, the bottom row of the picture first: a display buffer, or the
//                   rows of a bitmap block;
//   one channel     Width * Height samples of 16 or 32 bits, the top row first, x fastest:
//                   a label image, say.
// PNG, TIFF and JPEG are encoded to memory with libvips and only then written, through
// WriteFileSafely (base/safe_write.h), so an encoder that fails leaves no file half-written
// and a failed write keeps what was there. The encodings:
//   PNG   8-bit RGB, or 16-bit grey; lossless, zlib level 1 with adaptive row filters;
//   TIFF  8-bit RGB, or 16- or 32-bit unsigned grey; LZW with the horizontal predictor, which
//         every TIFF reader decodes; lossless;
//   JPEG  8-bit RGB at quality 90 with no chroma subsampling: a rendered segmentation has
//         one-pixel coloured contours that subsampled colour would smear. Lossy.
// Every file says 72 pixels per inch, the usual "no particular resolution".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ImageFileFormat { Bmp, Png, Tiff, Jpeg };

// The format a file of this name is written in.
ImageFileFormat ImageFileFormatOf(std::string_view path);
// "BMP", "PNG", "TIFF" or "JPEG", as the user's messages name it.
const char* ImageFileFormatName(ImageFileFormat format);
// Whether the format holds one channel of `bits` (16 or 32) per sample: PNG 16, TIFF both.
bool HoldsSingleChannel(ImageFileFormat format, int bits);

// The encoded file's bytes; nullopt for BMP (bmp_writer.h streams those), for one channel in
// a format that cannot hold it, and when libvips fails or the memory cannot be had.
std::optional<std::string> EncodeColourRows(ImageFileFormat format, const std::uint8_t* rows, std::uint32_t width,
                                            std::uint32_t height);
std::optional<std::string> EncodeSingleChannel(ImageFileFormat format, const std::uint16_t* samples,
                                               std::uint32_t width, std::uint32_t height);
std::optional<std::string> EncodeSingleChannel(ImageFileFormat format, const std::uint32_t* samples,
                                               std::uint32_t width, std::uint32_t height);

// Writes the picture in the format of the path's name. False when it cannot be encoded in
// that format or not be written completely; what was there before is kept.
bool WriteColourImage(const std::string& path, const std::uint8_t* rows, std::uint32_t width, std::uint32_t height);
bool WriteSingleChannelImage(const std::string& path, const std::uint16_t* samples, std::uint32_t width,
                             std::uint32_t height);
bool WriteSingleChannelImage(const std::string& path, const std::uint32_t* samples, std::uint32_t width,
                             std::uint32_t height);
