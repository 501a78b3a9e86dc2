/*
 * Makes picture files for tests and turns opened pictures into pixels that can be compared.
 * Samples pass through a chain of libvips images, each step taking over the reference of the one
 * before, until the last is saved; PNGs with a set layout go row by row through libpng, and one
 * TIFF is put together byte by byte. Errors reported by libvips or libpng are thrown as
 * std::runtime_error. Samples run top row first in RGB while the Segmenter's packed image is
 * bottom row first in BGR, so code crossing between them flips rows and swaps channels.
 */
#include "tests/image_files.h"

#include <png.h>
#include <vips/vips.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "document/image_decoder.h"
#include "document/tilvax_doc.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// The caller owns the returned reference and must unref it or hand it to Then.
VipsImage* ImageOf(const Samples& s) {
  if (!ImageLibraryStarted()) throw std::runtime_error("libvips did not start");
  VipsImage* image = nullptr;
  if (s.Sixteen) {
    // The size is in bytes, hence twice the number of 16-bit values.
    image = vips_image_new_from_memory_copy(s.Values.data(), s.Values.size() * 2, s.Width, s.Height, s.Bands,
                                            VIPS_FORMAT_USHORT);
  } else {
    // Narrowing keeps the low eight bits, so 300 would become 44. The copying constructor is
    // needed because `bytes` dies at the end of this branch.
    const std::vector<std::uint8_t> bytes(s.Values.begin(), s.Values.end());
    image = vips_image_new_from_memory_copy(bytes.data(), bytes.size(), s.Width, s.Height, s.Bands, VIPS_FORMAT_UCHAR);
  }
  if (image == nullptr) throw std::runtime_error(vips_error_buffer());
  return image;
}

// Runs one libvips step on `image`, dropping the input.
template <typename Step>
VipsImage* Then(VipsImage* image, Step step) {
  VipsImage* next = nullptr;
  const int failed = step(image, &next);
  // Dropped before the check, so the input is released on failure too; a successful result holds
  // its own reference to what it still reads.
  g_object_unref(image);
  if (failed) throw std::runtime_error(vips_error_buffer());
  return next;
}

}  // namespace

std::string SaveWithVips(const std::string& name, const Samples& samples, const SaveChoices& choices) {
  VipsImage* image = ImageOf(samples);
  if (choices.Cmyk)
    image = Then(image, [](VipsImage* in, VipsImage** out) {
      // Only the interpretation tag changes; the sample values are not converted.
      return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_CMYK, nullptr);
    });
  if (choices.Pages > 1) {
    // The same pointer repeated, not copies: the join takes its own references, so one unref below
    // is enough.
    std::vector<VipsImage*> pages(std::size_t(choices.Pages), image);
    VipsImage* joined = nullptr;
    const int failed = vips_arrayjoin(pages.data(), &joined, choices.Pages, "across", 1, nullptr);
    g_object_unref(image);
    if (failed) throw std::runtime_error(vips_error_buffer());
    image = joined;
    // With one picture across, the pages are stacked: 3 pages of height 10 give an image 30 high,
    // and this value tells the saver to cut it every 10 rows.
    vips_image_set_int(image, VIPS_META_PAGE_HEIGHT, samples.Height);
  }
  // Metadata is set on a private copy, never on an image another one shares.
  image = Then(image, [](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
  if (choices.Orientation != 1) vips_image_set_int(image, VIPS_META_ORIENTATION, choices.Orientation);
  const std::string path = TempPath(name);
  const int failed = vips_image_write_to_file(image, path.c_str(), nullptr);
  g_object_unref(image);
  if (failed) throw std::runtime_error(vips_error_buffer());
  // Cuts off the save options, so "x.webp[lossless]" gives a path ending in "x.webp"; with no
  // bracket, find returns npos and the whole path stays.
  return path.substr(0, path.find('['));
}

std::string WritePng(const std::string& name, int width, int height, int colourType, int bitDepth,
                     const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& palette,
                     const std::vector<std::uint8_t>& alpha) {
  const std::string path = TempPath(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error handler was given, so libpng reports an error by jumping back here, where its structs
  // and the file are released before throwing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  // An incomplete last triple is ignored: 7 bytes give 2 colours.
  for (std::size_t k = 0; k + 2 < palette.size(); k += 3) colours.push_back({palette[k], palette[k + 1], palette[k + 2]});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), int(colours.size()));
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  png_write_info(png, info);
  // Only a pointer is passed, so each row must hold the full packed width: 5 pixels of 1-bit grey
  // need 1 byte, 5 of 16-bit RGB need 30.
  for (const std::vector<std::uint8_t>& row : rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return path;
}

Samples PhotoSamples(const std::string& name) {
  CTilvaxDoc doc;
  doc.SetSourcePath(TestDataPath(name + ".bmp"));
  SourceBlock source = doc.ReadBitmapFile();
  if (!source.Block || doc.TakeBitmapBlock(std::move(*source.Block))) throw std::runtime_error("cannot read " + name);
  const Segmenter& s = doc.Seg;
  Samples samples{int(s.Width), int(s.Height), 3, false, {}};
  samples.Values.reserve(3 * std::size_t(s.PixelCount));
  // Testing before decrementing lets the unsigned y run from Height - 1 down to 0 without
  // wrapping.
  for (std::uint32_t y = s.Height; y-- > 0;)  // packed rows are bottom-up
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      const std::uint8_t* bgr = &s.PackedImage[3 * (std::size_t(y) * s.Width + x)];
      samples.Values.insert(samples.Values.end(), {bgr[2], bgr[1], bgr[0]});
    }
  return samples;
}

std::string WriteClaimingTiff(const std::string& name, std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  // Little-endian header, then one directory of nine entries (tag, type, count, value):
  // width, height, 8 bits, no compression, black is zero, the strip's offset, 1 sample per
  // pixel, all rows in one strip, the strip's byte count (what a full strip would hold).
  struct Entry { std::uint16_t Tag, Type; std::uint32_t Value; };
  constexpr std::uint16_t Short = 3, Long = 4;
  // Header, entry count, nine 12-byte entries and the next-directory offset: 8 + 2 + 108 + 4 =
  // 122.
  const std::uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
  const Entry entries[] = {{256, Long, width},  {257, Long, height}, {258, Short, 8},
                           {259, Short, 1},     {262, Short, 1},     {273, Long, dataAt},
                           {277, Short, 1},     {278, Long, height}, {279, Long, 0xFFFFFFFF}};
  std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
  for (const Entry& e : entries) {
    const std::size_t at = file.size();
    file.resize(at + 12, 0);
    Put16(file, at, e.Tag), Put16(file, at + 2, e.Type), Put32(file, at + 4, 1);
    // A short value fills the first two bytes of the four-byte field; the resize left the others
    // zero.
    if (e.Type == Short) Put16(file, at + 8, std::uint16_t(e.Value));
    else Put32(file, at + 8, e.Value);
  }
  // The 4 extra zero bytes are the next-directory offset, meaning no further directory; a `bytes`
  // below 122 is raised to 122.
  file.resize(std::max<std::size_t>(bytes, file.size() + 4), 0);
  return WriteTempFile(name, file);
}

std::vector<std::vector<Rgb>> Picture(const Segmenter& s) {
  std::vector<std::vector<Rgb>> rows(s.Height, std::vector<Rgb>(s.Width));
  for (std::uint32_t y = 0; y < s.Height; ++y)
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      // Packed rows have no padding, and with height 3 the top row is stored row 2.
      const std::uint8_t* p = &s.PackedImage[3 * (std::size_t(s.Height - 1 - y) * s.Width + x)];
      rows[y][x] = {p[2], p[1], p[0]};
    }
  return rows;
}

std::string PictureText(const std::vector<std::vector<Rgb>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (const Rgb& c : row) text += "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
    text += "\n";
  }
  return text;
}
