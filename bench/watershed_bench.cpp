// Watershed, Label and the comb sort at full-HD size.
// The image is the bench image (bench_image.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "bench/bench_image.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/comb_sort.h"
#include "segment/label_by_colour.h"
#include "segment/watershed.h"

namespace {

using bench::BenchImage;

const BenchImage& TheImage() { return bench::TheBenchImage(); }

// The RGB planes, as the channel builder makes them without pre-blur.
Segmenter RgbSegmenter() {
  const BenchImage& image = TheImage();
  Segmenter s;
  s.Width = image.Width, s.Height = image.Height, s.PixelCount = image.Width * image.Height;
  for (auto& plane : s.Channel) plane.resize(s.PixelCount);
  // Splits the interleaved B, G, R bytes into one plane per channel, with blue in plane 0. The
  // index is widened before the multiplication by 3 so that it can't wrap at 32 bits.
  for (std::uint32_t p = 0; p < s.PixelCount; ++p)
    for (int c = 0; c < 3; ++c) s.Channel[c][p] = image.Bgr[3 * std::size_t{p} + c];
  return s;
}

// The argument is the number of watershed passes: 0, 1 or 3.
void WatershedSegmentBench(benchmark::State& state) {
  ResetSettings();
  AppSettings().DistanceMeasure = DistanceRgb;
  AppSettings().WatershedPasses = static_cast<std::uint8_t>(state.range(0));
  Segmenter s = RgbSegmenter();
  for (auto _ : state) {
    WatershedSegment(s, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(s.LabelMap.data());
  }
  // Counts the distinct labels left by the last run, outside the timing. The flags are indexed by
  // label, so each label must be below PixelCount. A label adds 1 only when first met: 7, 7, 9
  // adds 1, 0, 1 and gives 2 basins.
  std::vector<bool> used(s.PixelCount, false);
  std::size_t basins = 0;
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
  // Rounded up, so a width or height that is no multiple of 4 ends in a narrower block: 1920 gives
  // 480 blocks across, 1921 gives 481.
  const std::uint32_t blocksAcross = (s.Width + 3) / 4;
  s.SegmentCount = blocksAcross * ((s.Height + 3) / 4);
  s.Features.assign(s.SegmentCount, SegmentFeatures{});
  s.LabelMap.resize(s.PixelCount);
  for (std::uint32_t y = 0; y < s.Height; ++y) {
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      // At width 1920, the pixel x = 5, y = 9 falls in block 1 + 480 * 2 = 961.
      const std::uint32_t p = x + s.Width * y, k = x / 4 + blocksAcross * (y / 4);
      s.LabelMap[p] = k;
      SegmentFeatures& f = s.Features[k];
      f[FeatureArea] += 1;
      // Holds channel sums until the division below. Adding c relies on the blue, green and red
      // mean features being consecutive, in the byte order of the image.
      for (int c = 0; c < 3; ++c) f[FeatureBlueMean + c] += image.Bgr[3 * std::size_t{p} + c];
    }
  }
  // The area can't be zero here, since rounding up creates no block without a pixel.
  for (SegmentFeatures& f : s.Features)
    for (int c = 0; c < 3; ++c) f[FeatureBlueMean + c] /= f[FeatureArea];
  // Regrouping overwrites the labels, so the block labels are kept here and put back before each
  // run while the timer is paused.
  const std::vector<std::uint32_t> segments = s.LabelMap;
  for (auto _ : state) {
    state.PauseTiming();
    s.LabelMap = segments;
    state.ResumeTiming();
    LabelByColour(s);
    benchmark::DoNotOptimize(s.LabelMap.data());
  }
  state.counters["segments"] = double(s.SegmentCount);
}
BENCHMARK(LabelByColourBench)->Name("LabelByColour")->Unit(benchmark::kMillisecond);

// The fixed seed gives every run of the benchmark the same values, which keeps timings comparable.
void CombSortOrderBench(benchmark::State& state) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> uniform(0.0f, 3000.0f);
  std::vector<float> values(std::size_t(state.range(0)));
  for (float& v : values) v = uniform(random);
  for (auto _ : state) benchmark::DoNotOptimize(CombSortOrder(values.data(), static_cast<std::uint32_t>(values.size())));
}
BENCHMARK(CombSortOrderBench)->Name("CombSortOrder")->Arg(32768)->Arg(1920 * 1080)->Unit(benchmark::kMillisecond);

}  // namespace
