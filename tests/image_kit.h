// The pictures the tests, benchmarks and fuzz targets are made of, in one place: pixel
// colours, class maps drawn as text rows, the padded rows of a BMP file, bitmap blocks and
// BMP files written and read, and Segmenters and documents holding a drawn picture.
//
// Coordinates are the Segmenter's: pixel (x, y) is p = x + Width*y, and row y = 0 is the first
// row a bottom-up BMP file stores (the bottom row as a viewer shows the picture). Rows in a
// file, a bitmap block and a display buffer are 3*Width + (Width & 3) bytes, blue first.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/segmenter.h"
#include "tests/test_support.h"

// ---- Colours -------------------------------------------------------------------------------

struct Bgr {
  std::uint8_t B = 0, G = 0, R = 0;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};
std::ostream& operator<<(std::ostream& out, const Bgr& c);  // GoogleTest's messages

using ColourOf = std::function<Bgr(std::uint32_t x, std::uint32_t y)>;
using GreyOf = std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>;

// The grey picture in colour: blue = green = red = grey(x, y).
ColourOf InGrey(GreyOf grey);
// A colour that tells most pixels of a small picture apart.
Bgr CoordinateColour(std::uint32_t x, std::uint32_t y);

// ---- Class maps ----------------------------------------------------------------------------

// A picture drawn as text rows: rows[0] is row y = 0, each character one pixel, and equal
// characters one class, numbered 0, 1, ... in the order they first appear.
std::vector<std::uint32_t> ClassesFromRows(const std::vector<std::string>& rows);
// Every pixel of the class character c has the grey level grey(c).
ColourOf GreyByClass(const std::vector<std::string>& rows, const std::function<int(char)>& grey);
// Uniformly random classes 0 .. classCount-1, the same for the same seed.
std::vector<std::uint32_t> RandomClasses(std::uint32_t pixels, std::uint32_t classCount, unsigned seed);

struct GreyImage {
  std::uint32_t Width = 0, Height = 0;
  std::vector<float> Grey;  // (B + G + R) / 3 per pixel
};
// Bilinear resampling of a grey image to another size.
GreyImage Resample(const GreyImage& in, std::uint32_t width, std::uint32_t height);
// Class 1 where the grey value lies above the given fraction of its range, else 0.
std::vector<std::uint32_t> ThresholdClasses(const GreyImage& image, float fraction);

// ---- Rows, bitmap blocks and BMP files ------------------------------------------------------

std::size_t BmpRowStride(std::uint32_t width);
// Little-endian fields of a file header, written at byte `at` of b (which holds them).
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v);
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v);
// The padded rows of a width x height picture, padding bytes 0: a display buffer's content.
std::vector<std::uint8_t> BmpRows(std::uint32_t width, std::uint32_t height, const ColourOf& colour);

// A bitmap with chosen header fields, for the loader's tests of odd and hostile files. The
// rows hold `Colour` when it is set; otherwise their bytes tell stored row, column and
// channel apart (PatternByte) and the padding bytes are 0xEE.
struct BmpLayout {
  std::int32_t Width = 2;
  std::int32_t Height = 2;
  std::uint16_t BitCount = 24;
  std::uint32_t Compression = 0;
  std::uint32_t ColoursUsed = 0;
  std::uint32_t HeaderSize = 40;
  std::uint32_t ImageSize = 0;   // the info header's field for the size of the rows
  bool BmType = true;            // the file starts with "BM"
  std::int64_t StoredRows = -1;  // rows actually written; -1 = all |Height|
  std::size_t TrailingBytes = 0;  // after the last row
  std::size_t Gap = 0;            // bytes 0x77 between the colour table and the rows
  std::int64_t StoredOffset = -1;  // the file header's pixel-data offset; -1 = 54
  ColourOf Colour;
};
// Byte k (0 blue, 1 green, 2 red) of pixel x in stored row `row` of a pattern bitmap.
std::uint8_t PatternByte(std::size_t row, std::size_t x, std::size_t k);
// The bitmap block, as a file's rest or the clipboard holds it: info header (HeaderSize bytes,
// at least the 40 that carry the fields, at most 124), masks when a 40-byte header has
// compression 3, the colour table (at most 256 entries written), the rows, the trailer.
std::vector<std::uint8_t> MakeDib(const BmpLayout& bmp);
// The file: the 14-byte file header, then the block.
std::vector<std::uint8_t> MakeBmpFile(const BmpLayout& bmp);

// The block of a plain 24-bit picture, as a pasted image or a camera frame arrives.
std::vector<std::uint8_t> BitmapBlock(std::uint32_t width, std::uint32_t height, const ColourOf& colour);
// The 40-byte info header that starts that block; BmpRowStride(width) * height bytes of rows
// follow it, for a block whose rows are filled in place.
std::vector<std::uint8_t> BitmapInfoHeader(std::uint32_t width, std::uint32_t height);

// A plain 24-bit BMP file, byte for byte what the program's own writer makes of these pixels;
// false when it cannot be written.
bool WriteColourBmp(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour);
bool WriteGreyBmp(const std::string& path, std::uint32_t width, std::uint32_t height, const GreyOf& grey);
// The grey levels written out as a table: rows[0] is row y = 0.
using GreyRows = std::vector<std::vector<std::uint8_t>>;
bool WriteGreyBmp(const std::string& path, const GreyRows& rows);

// A 24-bit uncompressed BMP read without the program's loader, to check what the program
// wrote; Width and Height 0 when the file is anything else. Top-down files are turned over.
struct BmpImage {
  std::uint32_t Width = 0, Height = 0;
  std::vector<Bgr> Pixels;
  Bgr At(std::uint32_t x, std::uint32_t y) const { return Pixels[x + std::size_t{Width} * y]; }
};
BmpImage ReadBmp(const std::string& path);
// The grey of a BMP file; an empty image when ReadBmp refuses it.
GreyImage ReadGreyBmp(const std::string& path);

// ---- Segmenters and documents holding a picture ----------------------------------------------

// The packed pixel (x, y).
Bgr PixelAt(const Segmenter& s, std::uint32_t x, std::uint32_t y);
// Size and packed image of a width x height picture, set up as a fresh image is; no display
// buffer, no planes: what the tracing and the features read besides the classes.
void SetUpImage(Segmenter& s, std::uint32_t width, std::uint32_t height, const ColourOf& colour);
// A Segmenter holding only what tracing reads: the size and the classes.
Segmenter ClassImage(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> classes);
// The picture's pixels in colour and its characters as the classes, as a method leaves them.
Segmenter Drawn(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour);
// The drawn picture traced: each 4-connected patch of a class one segment.
Segmenter Traced(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour);
// The traced picture measured and related as the pipeline does it.
Segmenter Analysed(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour);

// Fills `rows` with the picture and attaches it to s as its display buffer, as a freshly
// loaded image is attached (packed, planes built, not yet segmented). `rows` must outlive s's
// use of it. colour is called once per pixel, row by row from y = 0, x fastest.
void AttachRows(Segmenter& s, std::vector<std::uint8_t>& rows, std::uint32_t width, std::uint32_t height,
                const ColourOf& colour);

// A current document holding a width x height grey picture, attached as a freshly loaded
// image is (not yet segmented).
struct TestImage {
  CurrentDoc Doc;
  std::vector<std::uint8_t> Rows;

  TestImage(std::uint32_t width, std::uint32_t height, const GreyOf& grey);
};
