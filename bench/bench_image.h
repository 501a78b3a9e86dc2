// The picture every benchmark measures: the 24-bit BMP named by TILVAX_BENCH_IMAGE, or a
// generated 1920x1080 picture (smooth shading, a few flat discs and mild noise) when the
// variable is not set or the file does not open. Sizes other than full HD are measured by
// pointing the variable at a picture of that size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "tests/image_kit.h"

namespace bench {

// A 24-bit bitmap block as a file's rest or the clipboard holds it (40-byte header, bottom-up
// rows padded to 4 bytes) of uniform random bytes, the same in every run, or of a vertical
// gradient: the two extremes of segment count per pixel.
inline std::vector<std::uint8_t> SyntheticBitmapBlock(std::uint32_t width, std::uint32_t height, bool noise) {
  std::vector<std::uint8_t> block = BitmapInfoHeader(width, height);
  const std::size_t stride = BmpRowStride(width);
  block.resize(40 + stride * height);
  std::mt19937 random(12345);
  for (std::size_t k = 40; k < block.size(); ++k) block[k] = noise ? std::uint8_t(random()) : std::uint8_t(k / stride);
  return block;
}

// Uniform random rows (kept in `rows`, the display buffer) attached to s, with the grey plane
// built and thresholded at 0.5: about 274,000 segments at 1920x1080 once traced, the worst
// case of segments per pixel.
inline void AttachThresholdedNoise(Segmenter& s, std::vector<std::uint8_t>& rows, std::uint32_t width,
                                   std::uint32_t height) {
  std::mt19937 random(12345);
  AttachRows(s, rows, width, height, [&random](std::uint32_t, std::uint32_t) {
    return Bgr{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
  });
  // The grey plane with its own range, as the Segment panel's Threshold builds it.
  BuildChannels(s, CurrentAnalysisOptions());
  ThresholdLabels(s, 0.5f);
}

struct BenchImage {
  std::uint32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Bgr;  // packed rows, row 0 first
};

inline BenchImage GeneratedImage() {
  BenchImage image{1920, 1080, {}};
  image.Bgr.resize(3 * std::size_t{image.Width} * image.Height);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (std::uint32_t y = 0; y < image.Height; ++y) {
    for (std::uint32_t x = 0; x < image.Width; ++x) {
      double b = 128 + 90 * std::sin(x * 0.004) * std::cos(y * 0.006);
      double g = 120 + 80 * std::cos(x * 0.003 + y * 0.002);
      double r = 110 + 70 * std::sin((x + y) * 0.005);
      for (int disc = 0; disc < 12; ++disc) {
        const double cx = 160.0 * disc + 80, cy = 540 + 300 * std::sin(disc), dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy < 70.0 * 70.0) b = 40 + 17 * disc, g = 220 - 15 * disc, r = 30 + 9 * disc;
      }
      std::uint8_t* p = &image.Bgr[3 * (x + std::size_t{image.Width} * y)];
      for (const double v : {b, g, r}) *p++ = static_cast<std::uint8_t>(std::clamp(v + noise(random), 0.0, 255.0));
    }
  }
  return image;
}

inline const char* BenchImagePath() { return std::getenv("TILVAX_BENCH_IMAGE"); }

// The named BMP read as Open reads it; an unreadable file falls back to the generated picture.
inline BenchImage LoadBenchImage() {
  const char* path = BenchImagePath();
  if (!path) return GeneratedImage();
  CTilvaxDoc doc;
  if (!OpenDocumentFile(doc, path)) return GeneratedImage();
  return BenchImage{doc.Seg.Width, doc.Seg.Height, doc.Seg.PackedImage};
}

inline const BenchImage& TheBenchImage() {
  static const BenchImage image = LoadBenchImage();
  return image;
}

// A file to open for the benchmarks that go through Open: the named BMP, or the generated
// picture written once to a temporary file.
inline std::string BenchImageFile() {
  if (const char* path = BenchImagePath()) return path;
  static const std::string written = [] {
    const BenchImage& image = TheBenchImage();
    const std::string file = "/tmp/tilvax_bench_generated.bmp";
    WriteColourBmp(file, image.Width, image.Height, [&image](std::uint32_t x, std::uint32_t y) {
      const std::uint8_t* p = &image.Bgr[3 * (x + std::size_t{image.Width} * y)];
      return Bgr{p[0], p[1], p[2]};
    });
    return file;
  }();
  return written;
}

// The bench image resampled (nearest neighbour) to width x height, as bottom-up BMP rows
// padded to 4 bytes.
inline std::vector<std::uint8_t> ResampledRows(std::uint32_t width, std::uint32_t height) {
  const BenchImage& image = TheBenchImage();
  return BmpRows(width, height, [&](std::uint32_t x, std::uint32_t y) {
    const std::uint64_t sx = std::uint64_t{x} * image.Width / width, sy = std::uint64_t{y} * image.Height / height;
    const std::uint8_t* p = &image.Bgr[3 * (sx + std::uint64_t{image.Width} * sy)];
    return Bgr{p[0], p[1], p[2]};
  });
}

}  // namespace bench
