// Decoding the image files that are no BMP (PNG, JPEG, TIFF, WebP, GIF, HEIF) into a decoded
// block (decoded_block.h), through libvips. Only the loaders in DecodedFormats() are ever
// asked, and libvips's less trusted loaders (ImageMagick and the like) are blocked, so a
// file of any other kind is refused as an unsupported format.
//
// The steps, in order:
//   1. the header alone: the loader, the size, the EXIF orientation and the page count;
//      the size (turned by the orientation) must pass the same checks as a BMP's
//      (CheckDecodedSize) before a pixel is decoded or a byte of the block allocated;
//   2. colour: an embedded ICC profile is applied (to sRGB), CMYK and other colour spaces
//      are converted to sRGB; grey stays grey; 16-bit samples stay 16-bit until the end;
//   3. the first page only, streamed top to bottom in strips: each pixel is converted by the
//      rules of decoded_block.h (grey to R = G = B, alpha over white, 16 to 8 bits) and put
//      where the orientation puts it, so a portrait phone photograph comes out upright.
// A file damaged anywhere (a truncated PNG, corrupt JPEG data) is refused, not shown in part.
//
// libvips is started once, on the first call from any thread; the decoder may run on several
// threads at once (libvips keeps one error text for all of them, so the reason given for a
// damaged file can then, rarely, be a vaguer one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/decoded_block.h"

struct ImageFormat {
  const char* Name;                 // as the user's messages name it
  const char* Loader;               // the libvips loader that reads it
  std::vector<const char*> Endings; // file name endings, without the dot, in lower case
};

// The formats this decoder reads, in the order the messages list them.
const std::vector<ImageFormat>& DecodedFormats();
// "BMP, PNG, JPEG, TIFF, WebP, GIF and HEIF" (with `conjunction` "and"), every format the
// program opens, BMP first.
std::string ReadableFormatList(const std::string& conjunction);
// Every file name ending the program opens, BMP's first, without the dot.
std::vector<std::string> ReadableFileEndings();

// Whether libvips started (and so whether any of DecodedFormats() can be read).
bool ImageLibraryStarted();
// Decodes the file at `path` for an analysis that may use `memory` bytes (0: no limit known).
// A file none of the loaders reads is refused with the unsupported-format message.
DecodedImage DecodeImageFile(const std::string& path, std::uint64_t memory);

// Where the EXIF orientation (1 to 8; anything else is taken as 1) puts the stored pixel
// (x, y) of a stored picture of width x height, both counted from the top left: the
// displayed picture's size and the pixel's place in it.
struct OrientedPlace {
  std::uint32_t Width, Height, X, Y;
};
OrientedPlace OrientPixel(int orientation, std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y);
