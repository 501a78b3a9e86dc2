// Encoding a display buffer as --render and Export View write it: the generated 1920x1080
// picture as PNG, TIFF and JPEG, in memory (the file write after it is the same for all), and
// the BMP file for comparison, whose rows are written as they are. libvips encodes on a
// worker thread of its own, so the times are wall-clock times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_image.h"
#include "document/image_encoder.h"

namespace {

// The picture as display rows: padded, the bottom row first.
const std::vector<std::uint8_t>& DisplayRows() {
  static const std::vector<std::uint8_t> rows = [] {
    const bench::BenchImage image = bench::GeneratedImage();
    const std::size_t rowBytes = 3 * std::size_t{image.Width}, stride = rowBytes + (image.Width & 3);
    std::vector<std::uint8_t> padded(stride * image.Height, 0);
    for (std::uint32_t y = 0; y < image.Height; ++y)
      std::copy_n(&image.Bgr[rowBytes * y], rowBytes, &padded[stride * (image.Height - 1 - y)]);
    return padded;
  }();
  return rows;
}

void Encode(benchmark::State& state, ImageFileFormat format) {
  const std::vector<std::uint8_t>& rows = DisplayRows();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<std::string> encoded = EncodeColourRows(format, rows.data(), 1920, 1080);
    if (!encoded) return state.SkipWithError("the picture could not be encoded");
    bytes = encoded->size();
    benchmark::DoNotOptimize(encoded->data());
  }
  state.counters["Mpixel"] = 1920.0 * 1080.0 * 1e-6;
  state.counters["MB"] = double(bytes) * 1e-6;
}

void EncodePng(benchmark::State& state) { Encode(state, ImageFileFormat::Png); }
BENCHMARK(EncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void EncodeTiff(benchmark::State& state) { Encode(state, ImageFileFormat::Tiff); }
BENCHMARK(EncodeTiff)->Unit(benchmark::kMillisecond)->UseRealTime();

void EncodeJpeg(benchmark::State& state) { Encode(state, ImageFileFormat::Jpeg); }
BENCHMARK(EncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The BMP is not encoded: its header and rows go to the file as they are.
void WriteBmpFile(benchmark::State& state) {
  const std::vector<std::uint8_t>& rows = DisplayRows();
  const std::string path = "/tmp/tilvax_bench_encode.bmp";
  for (auto _ : state)
    if (!WriteColourImage(path, rows.data(), 1920, 1080)) return state.SkipWithError("the BMP could not be written");
  std::remove(path.c_str());
  state.counters["Mpixel"] = 1920.0 * 1080.0 * 1e-6;
}
BENCHMARK(WriteBmpFile)->Unit(benchmark::kMillisecond);

}  // namespace
