// Reading an image file into the document's block, as File > Open does before the analysis:
// the generated 1920x1080 picture as a JPEG (quality 90) and a PNG, both written once by the
// benchmark, beside the same picture as a 24-bit BMP, which is read without decoding.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <string>

#include "bench/bench_image.h"
#include "document/bmp_writer.h"
#include "document/image_decoder.h"
#include "document/tilvax_doc.h"

namespace {

// The generated picture written by libvips under `name` (with its save options); empty when
// it cannot be written.
std::string GeneratedFile(const std::string& name) {
  if (!ImageLibraryStarted()) return {};
  const bench::BenchImage image = bench::GeneratedImage();
  std::vector<std::uint8_t> rgb(image.Bgr.size());
  for (std::size_t k = 0; k < rgb.size(); k += 3) rgb[k] = image.Bgr[k + 2], rgb[k + 1] = image.Bgr[k + 1], rgb[k + 2] = image.Bgr[k];
  VipsImage* picture = vips_image_new_from_memory(rgb.data(), rgb.size(), int(image.Width), int(image.Height), 3,
                                                  VIPS_FORMAT_UCHAR);
  const std::string path = "/tmp/tilvax_bench_" + name;
  const bool written = picture != nullptr && vips_image_write_to_file(picture, path.c_str(), nullptr) == 0;
  if (picture != nullptr) g_object_unref(picture);
  return written ? path.substr(0, path.find('[')) : std::string();
}

void ReadInto(benchmark::State& state, const std::string& path) {
  if (path.empty()) return state.SkipWithError("the file could not be written");
  CTilvaxDoc doc;
  doc.SetSourcePath(path);
  for (auto _ : state) {
    SourceBlock source = doc.ReadBitmapFile();
    if (!source.Block) return state.SkipWithError(doc.ReadFailure.c_str());
    benchmark::DoNotOptimize(source.Block->data());
  }
  state.counters["Mpixel"] = 1920.0 * 1080.0 * 1e-6;
}

void DecodeJpeg(benchmark::State& state) {
  static const std::string path = GeneratedFile("generated.jpg[Q=90]");
  ReadInto(state, path);
}
BENCHMARK(DecodeJpeg)->Unit(benchmark::kMillisecond);

void DecodePng(benchmark::State& state) {
  static const std::string path = GeneratedFile("generated.png");
  ReadInto(state, path);
}
BENCHMARK(DecodePng)->Unit(benchmark::kMillisecond);

// The same picture as the 24-bit BMP the reader takes as it is stored.
void ReadBmp(benchmark::State& state) {
  static const std::string path = [] {
    const bench::BenchImage image = bench::GeneratedImage();
    const std::size_t stride = 3 * std::size_t{image.Width} + (image.Width & 3);
    std::vector<std::uint8_t> rows(stride * image.Height, 0);
    for (std::uint32_t y = 0; y < image.Height; ++y)  // the packed rows are top row first
      std::copy_n(&image.Bgr[3 * std::size_t{image.Width} * y], 3 * std::size_t{image.Width},
                  &rows[stride * (image.Height - 1 - y)]);
    const std::string file = "/tmp/tilvax_bench_generated_decode.bmp";
    return WriteBmp24(file, rows.data(), image.Width, image.Height) ? file : std::string();
  }();
  ReadInto(state, path);
}
BENCHMARK(ReadBmp)->Unit(benchmark::kMillisecond);

}  // namespace
