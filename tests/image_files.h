// Small image files of every format for the decoder tests, written by libvips (or, for the
// PNG variants whose exact layout matters, by libpng directly) from samples given in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/segmenter.h"

// One pixel as the tests compare decoded pictures.
struct Rgb {
  std::uint8_t R, G, B;
  bool operator==(const Rgb&) const = default;
};
// The opened picture, top row first.
std::vector<std::vector<Rgb>> Picture(const Segmenter& s);
// "(r,g,b)" per pixel, a line per row: what a failure shows.
std::string PictureText(const std::vector<std::vector<Rgb>>& rows);

// Samples of width x height pixels of `bands` bands, top row first, 8 or 16 bits each.
struct Samples {
  int Width = 0, Height = 0, Bands = 3;
  bool Sixteen = false;
  std::vector<std::uint16_t> Values;  // Width * Height * Bands, interleaved
};

// Writes the samples to a file in the test's temporary folder with libvips; `name` ends as
// the format's file name does, optionally with libvips save options ("x.webp[lossless]").
// The orientation (1 to 8) goes into the file's EXIF or TIFF tag; `pages` copies of the
// picture make a file of that many pages; `cmyk` saves four bands as CMYK. Returns the path.
struct SaveChoices {
  int Orientation = 1;
  int Pages = 1;
  bool Cmyk = false;
};
std::string SaveWithVips(const std::string& name, const Samples& samples, const SaveChoices& choices = {});

// A PNG of the given libpng colour type and bit depth; rows packed as libpng takes them
// (16-bit samples big-endian), top row first. For palette pictures, `palette` holds red,
// green, blue triples and `alpha` the tRNS entries.
std::string WritePng(const std::string& name, int width, int height, int colourType, int bitDepth,
                     const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& palette = {},
                     const std::vector<std::uint8_t>& alpha = {});

// The photograph tests/data/NAME.bmp as 8-bit RGB samples, read as File > Open reads it.
Samples PhotoSamples(const std::string& name);

// A baseline TIFF whose header claims width x height 8-bit grey pixels in one strip, padded
// with zero bytes to `bytes` in all.
std::string WriteClaimingTiff(const std::string& name, std::uint32_t width, std::uint32_t height, std::size_t bytes);
