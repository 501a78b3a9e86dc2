/*
 * Turns colour rows or one-channel samples into PNG, TIFF or JPEG bytes and writes them to disk.
 * The writing functions take the format from the path, get the bytes from the matching encoding
 * function and pass them on to WriteFileSafely; a colour BMP goes to WriteBmp24 instead. The
 * public encoding functions check the format and lay out the samples, then meet in Encode, which
 * does all the libvips work. A failure on the way comes back as nullopt and reaches the caller of
 * a writing function as false.
 */
#include "document/image_encoder.h"

#include <vips/vips.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <vector>

#include "base/safe_write.h"
#include "document/bmp_writer.h"
#include "document/image_decoder.h"
#include "document/vips_image_ref.h"

namespace {

// libvips keeps resolutions in pixels per millimetre.
constexpr double PixelsPerMillimetre = 72.0 / 25.4;
constexpr int JpegQuality = 90;
// With every row filter tried, zlib's fastest level makes a 1920x1080 picture a third smaller
// than libvips's default (level 6, no filter) and in less time, 160 ms against 180; level 3
// gains 1 % more in 210 ms, level 6 13 % in 400 ms (bench/encode_bench.cpp).
constexpr int PngCompression = 1;

// Only the path's characters are lowered, so `ending` must be given in lower case. The size test
// comes first because a longer ending would put the start of the comparison before the path.
bool EndsWith(std::string_view path, std::string_view ending) {
  return path.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), path.end() - std::ptrdiff_t(ending.size()),
                    [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); });
}

// Drops libvips's error text, which would otherwise grow with each failure; the caller only
// reports that the file could not be written.
std::optional<std::string> Failed() {
  vips_error_clear();
  return std::nullopt;
}

// The samples as a libvips image (which borrows them), encoded in `format`.
std::optional<std::string> Encode(ImageFileFormat format, const void* samples, std::size_t size, std::uint32_t width,
                                  std::uint32_t height, int bands, VipsBandFormat sampleFormat,
                                  VipsInterpretation interpretation) {
  if (format == ImageFileFormat::Bmp || !ImageLibraryStarted()) return std::nullopt;
  // libvips takes sizes as int, so a larger value would turn negative in the casts below.
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
  // No pixels are copied here, so the caller's samples must stay alive until the save call below
  // has returned.
  VipsImageRef image(vips_image_new_from_memory(samples, size, int(width), int(height), bands, sampleFormat));
  if (image.Get() == nullptr) return Failed();
  VipsImage* next = nullptr;
  // An image made from bare memory says nothing of its colour space or resolution; the copy
  // carries both, sharing the pixels.
  if (vips_copy(image.Get(), &next, "interpretation", interpretation, "xres", PixelsPerMillimetre, "yres",
                PixelsPerMillimetre, nullptr) != 0)
    return Failed();
  // The copy holds its own reference to the image it was made from, so replacing that one here
  // does not end it.
  image.Reset(next);

  void* buffer = nullptr;
  std::size_t length = 0;
  // Stays -1 for Bmp, which encodes nothing, so that case leaves through the failure branch.
  int status = -1;
  switch (format) {
    case ImageFileFormat::Png:
      status = vips_pngsave_buffer(image.Get(), &buffer, &length, "compression", PngCompression, "filter",
                                   VIPS_FOREIGN_PNG_FILTER_ALL, nullptr);
      break;
    case ImageFileFormat::Tiff:
      status = vips_tiffsave_buffer(image.Get(), &buffer, &length, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW,
                                    "predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL, nullptr);
      break;
    case ImageFileFormat::Jpeg:
      status = vips_jpegsave_buffer(image.Get(), &buffer, &length, "Q", JpegQuality, "subsample_mode",
                                    VIPS_FOREIGN_SUBSAMPLE_OFF, "optimize_coding", TRUE, nullptr);
      break;
    case ImageFileFormat::Bmp: break;
  }
  if (status != 0) {
    // g_free accepts null, so this also covers a save that failed before it allocated anything.
    g_free(buffer);
    return Failed();
  }
  std::optional<std::string> bytes;
  // The exception is caught so that g_free below still runs; `bytes` is then left empty, which
  // means failure.
  try {
    bytes.emplace(static_cast<const char*>(buffer), length);
  } catch (const std::bad_alloc&) {
  }
  g_free(buffer);
  return bytes;
}

// Without bytes WriteFileSafely is not called, so a failed encoding never touches the file at
// `path`.
bool WriteEncoded(const std::string& path, const std::optional<std::string>& bytes) {
  return bytes && WriteFileSafely(path, *bytes) == WriteOutcome::Written;
}

}  // namespace

// ".tif" does not match a name ending in ".tiff", hence both tests. A name with no ending falls
// through to Bmp.
ImageFileFormat ImageFileFormatOf(std::string_view path) {
  if (EndsWith(path, ".png")) return ImageFileFormat::Png;
  if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) return ImageFileFormat::Tiff;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return ImageFileFormat::Jpeg;
  return ImageFileFormat::Bmp;
}

const char* ImageFileFormatName(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::Png: return "PNG";
    case ImageFileFormat::Tiff: return "TIFF";
    case ImageFileFormat::Jpeg: return "JPEG";
    case ImageFileFormat::Bmp: break;
  }
  return "BMP";
}

bool HoldsSingleChannel(ImageFileFormat format, int bits) {
  return format == ImageFileFormat::Tiff ? bits == 16 || bits == 32 : format == ImageFileFormat::Png && bits == 16;
}

std::optional<std::string> EncodeColourRows(ImageFileFormat format, const std::uint8_t* rows, std::uint32_t width,
                                            std::uint32_t height) {
  if (format == ImageFileFormat::Bmp) return std::nullopt;
  // libvips takes packed rows, top row first, red first.
  const std::size_t rowBytes = 3 * std::size_t(width), stride = rowBytes + (width & 3);
  std::vector<std::uint8_t> rgb;
  try {
    rgb.resize(rowBytes * height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (std::size_t y = 0; y < height; ++y) {
    // Input rows are padded and run bottom first: at width 5 a row has 15 bytes of pixels and a
    // stride of 16, and at height 3 output row 0 reads input row 2.
    const std::uint8_t* in = rows + stride * (height - 1 - y);
    std::uint8_t* out = rgb.data() + rowBytes * y;
    // Swaps blue and red; the padding is never read, as k stops at rowBytes.
    for (std::size_t k = 0; k < rowBytes; k += 3) out[k] = in[k + 2], out[k + 1] = in[k + 1], out[k + 2] = in[k];
  }
  return Encode(format, rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB);
}

std::optional<std::string> EncodeSingleChannel(ImageFileFormat format, const std::uint16_t* samples,
                                               std::uint32_t width, std::uint32_t height) {
  if (!HoldsSingleChannel(format, 16)) return std::nullopt;
  // Starting with sizeof makes the whole product std::size_t; width * height alone would wrap at
  // 32 bits, for 70000 x 70000 say.
  return Encode(format, samples, sizeof(std::uint16_t) * width * height, width, height, 1, VIPS_FORMAT_USHORT,
                VIPS_INTERPRETATION_GREY16);
}

std::optional<std::string> EncodeSingleChannel(ImageFileFormat format, const std::uint32_t* samples,
                                               std::uint32_t width, std::uint32_t height) {
  if (!HoldsSingleChannel(format, 32)) return std::nullopt;
  // The 32-bit depth comes from VIPS_FORMAT_UINT; the interpretation only says that the band is
  // grey.
  return Encode(format, samples, sizeof(std::uint32_t) * width * height, width, height, 1, VIPS_FORMAT_UINT,
                VIPS_INTERPRETATION_B_W);
}

bool WriteColourImage(const std::string& path, const std::uint8_t* rows, std::uint32_t width, std::uint32_t height) {
  const ImageFileFormat format = ImageFileFormatOf(path);
  // BMP must branch off here, since EncodeColourRows answers nullopt for it.
  if (format == ImageFileFormat::Bmp) return WriteBmp24(path, rows, width, height);
  return WriteEncoded(path, EncodeColourRows(format, rows, width, height));
}

bool WriteSingleChannelImage(const std::string& path, const std::uint16_t* samples, std::uint32_t width,
                             std::uint32_t height) {
  return WriteEncoded(path, EncodeSingleChannel(ImageFileFormatOf(path), samples, width, height));
}

// Only a TIFF name succeeds here: with 32-bit samples even a .png path returns false and nothing
// is written.
bool WriteSingleChannelImage(const std::string& path, const std::uint32_t* samples, std::uint32_t width,
                             std::uint32_t height) {
  return WriteEncoded(path, EncodeSingleChannel(ImageFileFormatOf(path), samples, width, height));
}
