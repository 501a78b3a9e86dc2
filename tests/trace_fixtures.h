// Test and benchmark inputs for the crack tracer: hand-made class maps, random noise, and the
// photographs of tests/data read with a minimal reader (24-bit bottom-up BMP only).
// Row y = 0 of every map is the first row, as in the Segmenter.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "operations/document_commands.h"
#include "tests/test_support.h"

namespace trace_fixtures {

// A Segmenter holding only what tracing reads, laid out as AttachImage leaves it.
inline Segmenter ClassImage(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> classes) {
  Segmenter s;
  s.Width = width;
  s.Height = height;
  s.PixelCount = width * height;
  s.LabelMap = std::move(classes);
  return s;
}

// Classes from text rows, rows[0] being row y = 0; each character is one pixel's class.
inline std::vector<std::uint32_t> ClassesFromRows(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> classes;
  for (const std::string& row : rows)
    for (char c : row) classes.push_back(std::uint32_t(static_cast<unsigned char>(c)));
  return classes;
}

inline std::vector<std::uint32_t> RandomClasses(std::uint32_t pixels, std::uint32_t classCount, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> pick(0, classCount - 1);
  std::vector<std::uint32_t> classes(pixels);
  for (auto& c : classes) c = pick(random);
  return classes;
}

struct GreyImage {
  std::uint32_t Width = 0, Height = 0;
  std::vector<float> Grey;  // (B + G + R) / 3 per pixel, first stored row first
};

// Reads a BMP as Open does; an empty image when it is refused.
inline GreyImage ReadGreyBmp(const std::string& path) {
  GreyImage image;
  CurrentDoc doc;
  if (!OpenDocumentFile(doc, path)) return image;
  const Segmenter& s = doc.Seg;
  image.Width = s.Width;
  image.Height = s.Height;
  image.Grey.resize(s.PixelCount);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) {
    const std::uint8_t* px = &s.PackedImage[3 * std::size_t{p}];
    image.Grey[p] = float(px[0] + px[1] + px[2]) / 3.0f;
  }
  return image;
}

// Bilinear resampling of a grey image to another size.
inline GreyImage Resample(const GreyImage& in, std::uint32_t width, std::uint32_t height) {
  GreyImage out;
  out.Width = width;
  out.Height = height;
  out.Grey.resize(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const double fy = (y + 0.5) * in.Height / height - 0.5;
    const auto y0 = std::uint32_t(fy < 0 ? 0 : fy);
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

// Class 1 where the grey value lies above the given fraction of its range, else 0.
inline std::vector<std::uint32_t> ThresholdClasses(const GreyImage& image, float fraction) {
  float lo = 255, hi = 0;
  for (float g : image.Grey) lo = g < lo ? g : lo, hi = g > hi ? g : hi;
  const float t = lo + (hi - lo) * fraction;
  std::vector<std::uint32_t> classes(image.Grey.size());
  for (std::size_t p = 0; p < classes.size(); ++p) classes[p] = image.Grey[p] > t ? 1u : 0u;
  return classes;
}

}  // namespace trace_fixtures
