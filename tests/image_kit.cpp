/*
 * Turns pictures given as colour functions or text rows into padded byte rows, bitmap blocks, BMP
 * files and Segmenters, and reads BMP files back with a parser of its own. The colour function is
 * the common form: BmpRows and SetUpImage evaluate it once per pixel. For a file, MakeDib joins
 * header and rows and MakeBmpFile puts 14 bytes before them. Drawn, Traced and Analysed each start
 * from the Segmenter the one before returns, while AttachRows works through a display buffer the
 * caller has to keep alive.
 */
#include "tests/image_kit.h"

#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "model/settings.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "segment/trace.h"

std::ostream& operator<<(std::ostream& out, const Bgr& c) {
  return out << "(B " << int(c.B) << ", G " << int(c.G) << ", R " << int(c.R) << ")";
}

ColourOf InGrey(GreyOf grey) {
  return [grey = std::move(grey)](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t g = grey(x, y);
    return Bgr{g, g, g};
  };
}

Bgr CoordinateColour(std::uint32_t x, std::uint32_t y) {
  // Each channel keeps only its low 8 bits, and the unsigned subtraction may pass below zero: (0,
  // 70) gives green 200 - 210, stored as 246.
  return {std::uint8_t(x * 7 + y), std::uint8_t(200 - x - 3 * y), std::uint8_t(x * y)};
}

// ---- Class maps

std::vector<std::uint32_t> ClassesFromRows(const std::vector<std::string>& rows) {
  std::map<char, std::uint32_t> number;
  std::vector<std::uint32_t> classes;
  for (const std::string& row : rows)
    for (const char c : row) classes.push_back(number.emplace(c, std::uint32_t(number.size())).first->second);
  return classes;
}

ColourOf GreyByClass(const std::vector<std::string>& rows, const std::function<int(char)>& grey) {
  return [rows, grey](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t g = std::uint8_t(grey(rows[y][x]));
    return Bgr{g, g, g};
  };
}

std::vector<std::uint32_t> RandomClasses(std::uint32_t pixels, std::uint32_t classCount, unsigned seed) {
  std::mt19937 random(seed);
  // Both bounds are inclusive, so classCount must be at least 1. The C++ standard fixes the
  // generator's sequence but not the distribution's, so a seed may give other classes under
  // another standard library.
  std::uniform_int_distribution<std::uint32_t> pick(0, classCount - 1);
  std::vector<std::uint32_t> classes(pixels);
  for (auto& c : classes) c = pick(random);
  return classes;
}

GreyImage Resample(const GreyImage& in, std::uint32_t width, std::uint32_t height) {
  GreyImage out;
  out.Width = width;
  out.Height = height;
  out.Grey.resize(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Lines up pixel centres rather than corners: shrinking 4 rows to 2 puts output row 0 at 0.5,
    // halfway between rows 0 and 1, and row 1 at 2.5. Enlarging 2 rows to 4 gives -0.25 for the
    // first, which is held to row 0 with weight 0.
    const double fy = (y + 0.5) * in.Height / height - 0.5;
    const auto y0 = std::uint32_t(fy < 0 ? 0 : fy);
    // At the last row the neighbour is the row itself, so the blend returns that row's value
    // instead of reading past the image. The input must have at least one pixel.
    const std::uint32_t y1 = y0 + 1 < in.Height ? y0 + 1 : y0;
    const double ty = fy < 0 ? 0 : fy - y0;
    for (std::uint32_t x = 0; x < width; ++x) {
      const double fx = (x + 0.5) * in.Width / width - 0.5;
      const auto x0 = std::uint32_t(fx < 0 ? 0 : fx);
      const std::uint32_t x1 = x0 + 1 < in.Width ? x0 + 1 : x0;
      const double tx = fx < 0 ? 0 : fx - x0;
      const auto g = [&](std::uint32_t xx, std::uint32_t yy) { return double(in.Grey[xx + std::size_t{in.Width} * yy]); };
      const double top = g(x0, y0) * (1 - tx) + g(x1, y0) * tx, bottom = g(x0, y1) * (1 - tx) + g(x1, y1) * tx;
      out.Grey[x + std::size_t{width} * y] = float(top * (1 - ty) + bottom * ty);
    }
  }
  return out;
}

std::vector<std::uint32_t> ThresholdClasses(const GreyImage& image, float fraction) {
  float lo = 255, hi = 0;
  for (float g : image.Grey) lo = g < lo ? g : lo, hi = g > hi ? g : hi;
  // With greys from 20 to 220 and fraction 0.5 the threshold is 120, and a pixel of exactly 120
  // stays in class 0. A flat image has lo equal to hi, so every pixel falls in class 0.
  const float t = lo + (hi - lo) * fraction;
  std::vector<std::uint32_t> classes(image.Grey.size());
  for (std::size_t p = 0; p < classes.size(); ++p) classes[p] = image.Grey[p] > t ? 1u : 0u;
  return classes;
}

// ---- Rows, bitmap blocks and BMP files

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8);
}

namespace {

std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v |= std::uint32_t(std::uint8_t(b[at + k])) << (8 * k);
  return v;
}

// Everything of the block before the rows.
std::vector<std::uint8_t> BlockHead(const BmpLayout& bmp) {
  // Hostile header and table sizes are only claimed, not written out.
  const std::size_t header = bmp.HeaderSize < 40 ? 40 : bmp.HeaderSize > 124 ? 124 : bmp.HeaderSize;
  std::vector<std::uint8_t> b(header, 0);
  Put32(b, 0, bmp.HeaderSize);
  Put32(b, 4, std::uint32_t(bmp.Width));
  Put32(b, 8, std::uint32_t(bmp.Height));
  Put16(b, 12, 1);
  Put16(b, 14, bmp.BitCount);
  Put32(b, 16, bmp.Compression);
  Put32(b, 20, bmp.ImageSize);
  Put32(b, 32, bmp.ColoursUsed);
  // Three 4-byte masks follow only a header of exactly 40 bytes. Masks, colour table and gap each
  // have a filler byte of their own, so a reader that misjudges where the rows start picks up
  // recognisable values.
  if (bmp.HeaderSize == 40 && bmp.Compression == 3) b.insert(b.end(), 12, 0xAA);
  b.insert(b.end(), 4 * std::size_t(bmp.ColoursUsed > 256 ? 256 : bmp.ColoursUsed), 0xCC);
  b.insert(b.end(), bmp.Gap, 0x77);
  return b;
}

BmpLayout PlainLayout(std::uint32_t width, std::uint32_t height) {
  BmpLayout bmp;
  bmp.Width = std::int32_t(width);
  bmp.Height = std::int32_t(height);
  bmp.ImageSize = std::uint32_t(BmpRowStride(width) * height);
  return bmp;
}

}  // namespace

// The width modulo 4 is just the padding that brings 3 * width to a multiple of 4: width 5 gives
// 15 + 1 = 16, width 2 gives 6 + 2 = 8.
std::size_t BmpRowStride(std::uint32_t width) { return 3 * std::size_t{width} + (width & 3); }

std::vector<std::uint8_t> BmpRows(std::uint32_t width, std::uint32_t height, const ColourOf& colour) {
  const std::size_t stride = BmpRowStride(width);
  std::vector<std::uint8_t> rows(stride * height, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const Bgr c = colour(x, y);
      std::uint8_t* px = &rows[stride * y + 3 * std::size_t{x}];
      px[0] = c.B, px[1] = c.G, px[2] = c.R;
    }
  return rows;
}

// Wraps modulo 256 in larger pictures. In a 2 x 2 one the twelve bytes all differ, from 1 up to 1
// + 37 + 11 + 6 = 55 for row 1, x 1, k 2.
std::uint8_t PatternByte(std::size_t row, std::size_t x, std::size_t k) { return std::uint8_t(1 + 37 * row + 11 * x + 3 * k); }

std::vector<std::uint8_t> MakeDib(const BmpLayout& bmp) {
  std::vector<std::uint8_t> b = BlockHead(bmp);
  const auto width = std::uint32_t(bmp.Width > 0 ? bmp.Width : 0);
  const std::int64_t allRows = bmp.Height < 0 ? -std::int64_t(bmp.Height) : bmp.Height;
  // StoredRows overrides the claimed height, so Height 4 with StoredRows 1 makes a block cut
  // short. The rows take 3 bytes per pixel whatever BitCount claims.
  const auto rows = std::uint32_t(bmp.StoredRows >= 0 ? bmp.StoredRows : allRows);
  if (bmp.Colour) {
    // The colour function is given stored rows: with a negative Height its y = 0 is the top row of
    // the picture, not the bottom one.
    const std::vector<std::uint8_t> pixels = BmpRows(width, rows, bmp.Colour);
    b.insert(b.end(), pixels.begin(), pixels.end());
  } else {
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t x = 0; x < width; ++x)
        for (std::size_t k = 0; k < 3; ++k) b.push_back(PatternByte(r, x, k));
      b.insert(b.end(), width & 3, 0xEE);
    }
  }
  b.insert(b.end(), bmp.TrailingBytes, 0x55);
  return b;
}

std::vector<std::uint8_t> MakeBmpFile(const BmpLayout& bmp) {
  std::vector<std::uint8_t> file(14, 0);
  file[0] = bmp.BmType ? 'B' : 'P';
  file[1] = bmp.BmType ? 'M' : '6';
  const std::vector<std::uint8_t> dib = MakeDib(bmp);
  Put32(file, 2, std::uint32_t(14 + dib.size()));
  // By default at or before the true row offset, where the loader keeps its own start.
  Put32(file, 10, std::uint32_t(bmp.StoredOffset >= 0 ? bmp.StoredOffset : 14 + 40));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

std::vector<std::uint8_t> BitmapBlock(std::uint32_t width, std::uint32_t height, const ColourOf& colour) {
  BmpLayout bmp = PlainLayout(width, height);
  bmp.Colour = colour;
  return MakeDib(bmp);
}

std::vector<std::uint8_t> BitmapInfoHeader(std::uint32_t width, std::uint32_t height) {
  return BlockHead(PlainLayout(width, height));
}

bool WriteColourBmp(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour) {
  BmpLayout bmp = PlainLayout(width, height);
  bmp.Colour = colour;
  const std::vector<std::uint8_t> bytes = MakeBmpFile(bmp);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing before the test brings out errors in buffered bytes, which the destructor would
  // swallow. A file that did not open has already failed the stream, so it gives false too.
  return bool(out.flush());
}

bool WriteGreyBmp(const std::string& path, std::uint32_t width, std::uint32_t height, const GreyOf& grey) {
  return WriteColourBmp(path, width, height, InGrey(grey));
}

bool WriteGreyBmp(const std::string& path, const GreyRows& rows) {
  // The first row sets the width, so there must be one, and the others must be at least as long.
  // The lambda may hold rows by reference because the file is written before the call returns.
  return WriteGreyBmp(path, std::uint32_t(rows[0].size()), std::uint32_t(rows.size()),
                      [&rows](std::uint32_t x, std::uint32_t y) { return rows[y][x]; });
}

BmpImage ReadBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b{std::istreambuf_iterator<char>(in), {}};
  // 54 is the 14-byte file header plus a 40-byte info header, so each field read below lies inside
  // the string. A file that cannot be opened leaves it empty and ends here.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  const std::uint32_t offset = Get32(b, 10), width = Get32(b, 18);
  const auto height = std::int32_t(Get32(b, 22));
  const bool plain24 = Get32(b, 14) >= 40 && (Get32(b, 26) >> 16) == 24 && Get32(b, 30) == 0;
  const std::uint32_t rows = height < 0 ? std::uint32_t(-std::int64_t{height}) : std::uint32_t(height);
  const std::size_t stride = BmpRowStride(width);
  if (!plain24 || width == 0 || rows == 0 || offset + stride * rows > b.size()) return {};
  BmpImage image;
  image.Width = width;
  image.Height = rows;
  image.Pixels.resize(std::size_t{width} * rows);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::size_t stored = height < 0 ? rows - 1 - y : y;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t o = offset + stride * stored + 3 * std::size_t{x};
      image.Pixels[x + std::size_t{width} * y] = {std::uint8_t(b[o]), std::uint8_t(b[o + 1]), std::uint8_t(b[o + 2])};
    }
  }
  return image;
}

GreyImage ReadGreyBmp(const std::string& path) {
  const BmpImage bmp = ReadBmp(path);
  GreyImage image{bmp.Width, bmp.Height, std::vector<float>(bmp.Pixels.size())};
  for (std::size_t p = 0; p < bmp.Pixels.size(); ++p) {
    const Bgr c = bmp.Pixels[p];
    image.Grey[p] = float(c.B + c.G + c.R) / 3.0f;
  }
  return image;
}

// ---- Segmenters and documents holding a picture

Bgr PixelAt(const Segmenter& s, std::uint32_t x, std::uint32_t y) {
  // Packed rows have no padding: at width 5, pixel (2, 1) starts at byte 21, where padded rows
  // would have it at 22.
  const std::size_t o = 3 * (std::size_t{y} * s.Width + x);
  return {s.PackedImage[o], s.PackedImage[o + 1], s.PackedImage[o + 2]};
}

void SetUpImage(Segmenter& s, std::uint32_t width, std::uint32_t height, const ColourOf& colour) {
  s.Width = width;
  s.Height = height;
  // The size comes first and the reset second, because PixelCount, used next to size the packed
  // image, is not assigned here.
  ResetForNewImage(s);
  s.PackedImage.assign(3 * std::size_t{s.PixelCount}, 0);
  std::uint8_t* image = s.PackedImage.MutableData();
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const Bgr c = colour(x, y);
      std::uint8_t* px = image + 3 * (x + std::size_t{width} * y);
      px[0] = c.B, px[1] = c.G, px[2] = c.R;
    }
}

Segmenter ClassImage(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> classes) {
  Segmenter s;
  s.Width = width;
  s.Height = height;
  // Set by hand, as no reset runs here; classes must hold exactly this many entries. PackedImage
  // stays unfilled, so PixelAt has nothing to read.
  s.PixelCount = width * height;
  s.LabelMap = std::move(classes);
  return s;
}

Segmenter Drawn(const std::vector<std::string>& rows, const ColourOf& colour) {
  Segmenter s;
  SetUpImage(s, std::uint32_t(rows[0].size()), std::uint32_t(rows.size()), colour);
  s.LabelMap = ClassesFromRows(rows);
  return s;
}

Segmenter Traced(const std::vector<std::string>& rows, const ColourOf& colour) {
  Segmenter s = Drawn(rows, colour);
  TraceSegmentation(s, CurrentAnalysisOptions());
  return s;
}

Segmenter Analysed(const std::vector<std::string>& rows, const ColourOf& colour) {
  Segmenter s = Traced(rows, colour);
  ComputeFeatures(s, CurrentAnalysisOptions());
  ComputeShapeFactors(s);
  UpdateTopology(s, AppSettings().DistanceMeasure);
  return s;
}

void AttachRows(Segmenter& s, std::vector<std::uint8_t>& rows, std::uint32_t width, std::uint32_t height,
                const ColourOf& colour) {
  rows = BmpRows(width, height, colour);
  // Taken after the assignment to rows, which may replace their storage. The Segmenter only
  // borrows the pointer, and both calls below get it, with the size, through s.
  s.DisplayBuffer = rows.data();
  s.Width = width;
  s.Height = height;
  MakePackedImage(s);
  AttachImage(s, CurrentAnalysisOptions());
}

TestImage::TestImage(std::uint32_t width, std::uint32_t height, const GreyOf& grey) {
  AttachRows(Doc.Seg, Rows, width, height, InGrey(grey));
}
