// Watershed, Label and the comb sort at full-HD size.
// The image is the 24-bit BMP named by TILVAX_BENCH_IMAGE, or a generated 1920x1080 picture
// (smooth shading, a few flat discs and uniform noise) when the variable is not set.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <random>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "segment/comb_sort.h"
#include "segment/label_by_colour.h"
#include "segment/watershed.h"

namespace {

// Rows follow each other without padding, so pixel (x, y) starts at byte 3 * (x + Width * y), blue
// first.
struct BenchImage {
  std::uint32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Bgr;  // packed rows, row 0 first
};

// The fixed seed repeats the same picture on every run with one standard library. Another library
// may turn the same mt19937 sequence into different noise, so basin counts need not match across
// toolchains.
BenchImage GeneratedImage() {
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
        // Centres lie 160 columns apart and the radius is 70, so discs never overlap; the last
        // one, centred at column 1840, ends before the right edge.
        const double cx = 160.0 * disc + 80, cy = 540 + 300 * std::sin(disc), dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy < 70.0 * 70.0) b = 40 + 17 * disc, g = 220 - 15 * disc, r = 30 + 9 * disc;
      }
      std::uint8_t* p = &image.Bgr[3 * (x + std::size_t{image.Width} * y)];
      // Each channel draws its own noise. The clamp keeps the conversion to a byte defined if the
      // constants change; with the present ones the values already stay between 24 and 233.
      for (const double v : {b, g, r}) *p++ = static_cast<std::uint8_t>(std::clamp(v + noise(random), 0.0, 255.0));
    }
  }
  return image;
}

// The BMP named by TILVAX_BENCH_IMAGE, read as Open reads it; an unreadable file falls back
// to the generated picture.
BenchImage LoadImage() {
  const char* path = std::getenv("TILVAX_BENCH_IMAGE");
  if (!path) return GeneratedImage();
  CTilvaxDoc doc;
  if (!OpenDocumentFile(doc, path)) return GeneratedImage();
  return BenchImage{doc.Seg.Width, doc.Seg.Height, doc.Seg.PackedImage};
}

const BenchImage& TheImage() {
  // Loaded once, so all benchmarks work on the same pixels and the file is read at most once.
  static const BenchImage image = LoadImage();
  return image;
}

// The RGB planes, as the channel builder makes them without pre-blur.
Segmenter RgbSegmenter() {
  const BenchImage& image = TheImage();
  Segmenter s;
  s.Width = image.Width, s.Height = image.Height, s.PixelCount = image.Width * image.Height;
  // Plane c takes byte c of each pixel triple, so plane 0 holds blue and plane 2 red.
  for (auto& plane : s.Channel) plane.resize(s.PixelCount);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p)
    for (int c = 0; c < 3; ++c) s.Channel[c][p] = image.Bgr[3 * std::size_t{p} + c];
  return s;
}

void WatershedSegmentBench(benchmark::State& state) {
  ResetSettings();
  AppSettings().DistanceMeasure = DistanceRgb;
  // The benchmark argument is the pass count, and it must be set before CurrentAnalysisOptions()
  // is called in the loop.
  AppSettings().WatershedPasses = static_cast<std::uint8_t>(state.range(0));
  Segmenter s = RgbSegmenter();
  for (auto _ : state) {
    WatershedSegment(s, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(s.LabelMap.data());
  }
  // Labels index this table directly, so each one must be below PixelCount.
  std::vector<bool> used(s.PixelCount, false);
  std::size_t basins = 0;
  // The count is raised before the label is marked, so only its first appearance adds 1: labels 5,
  // 5, 9 give 2 basins.
  for (const std::uint32_t c : s.LabelMap) basins += !used[c], used[c] = true;
  state.counters["basins"] = double(basins);
  state.counters["pixels"] = double(s.PixelCount);
}
BENCHMARK(WatershedSegmentBench)->Name("WatershedSegment")->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Label regrouping a segmentation of 4x4-pixel blocks with their true mean colours
// (about 130 000 segments at full HD).
void LabelByColourBench(benchmark::State& state) {
  const BenchImage& image = TheImage();
  Segmenter s;
  s.Width = image.Width, s.Height = image.Height, s.PixelCount = image.Width * image.Height;
  // Rounding up gives a partial block at the edge its own number: width 1920 gives 480 blocks,
  // width 1921 gives 481. Rounding down would let the last columns run into the next block row's
  // numbers.
  const std::uint32_t blocksAcross = (s.Width + 3) / 4;
  s.SegmentCount = blocksAcross * ((s.Height + 3) / 4);
  s.Features.assign(s.SegmentCount, SegmentFeatures{});
  s.LabelMap.resize(s.PixelCount);
  for (std::uint32_t y = 0; y < s.Height; ++y) {
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      // With 480 blocks across, pixel (5, 9) belongs to block 1 + 480 * 2 = 961.
      const std::uint32_t p = x + s.Width * y, k = x / 4 + blocksAcross * (y / 4);
      s.LabelMap[p] = k;
      SegmentFeatures& f = s.Features[k];
      // Slot 0 counts the pixels while slots 6 to 8 sum the colours. Blocks cut off by the edge
      // hold fewer than 16 pixels, so the division below uses the real count, which is at least 1.
      f[0] += 1;
      for (int c = 0; c < 3; ++c) f[6 + c] += image.Bgr[3 * std::size_t{p} + c];
    }
  }
  for (SegmentFeatures& f : s.Features)
    for (int c = 0; c < 3; ++c) f[6 + c] /= f[0];
  const std::vector<std::uint32_t> segments = s.LabelMap;
  for (auto _ : state) {
    state.PauseTiming();
    // Each run must start from the block numbers, not from the previous run's groups; the timer is
    // paused so that this copy is not measured.
    s.LabelMap = segments;
    state.ResumeTiming();
    LabelByColour(s);
    benchmark::DoNotOptimize(s.LabelMap.data());
  }
  state.counters["segments"] = double(s.SegmentCount);
}
BENCHMARK(LabelByColourBench)->Name("LabelByColour")->Unit(benchmark::kMillisecond);

// Sorts uniform values from 0 up to 3000, filled in before timing starts. The larger size, 1920 *
// 1080 = 2073600, is one value per full-HD pixel.
void CombSortOrderBench(benchmark::State& state) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> uniform(0.0f, 3000.0f);
  std::vector<float> values(std::size_t(state.range(0)));
  for (float& v : values) v = uniform(random);
  for (auto _ : state) benchmark::DoNotOptimize(CombSortOrder(values.data(), static_cast<std::uint32_t>(values.size())));
}
BENCHMARK(CombSortOrderBench)->Name("CombSortOrder")->Arg(32768)->Arg(1920 * 1080)->Unit(benchmark::kMillisecond);

}  // namespace
