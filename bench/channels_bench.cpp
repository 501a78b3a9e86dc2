// BuildChannels with pre-blur on the bench image (bench_image.h). The blur is recursive, so sigma 2 and
// sigma 50 must cost about the same.
#include <benchmark/benchmark.h>

#include "bench/bench_image.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

// The bench image's packed pixels.
Segmenter FullHdFrame() {
  const bench::BenchImage& image = bench::TheBenchImage();
  Segmenter s;
  s.Width = image.Width, s.Height = image.Height;
  s.PixelCount = s.Width * s.Height;
  s.PackedImage = image.Bgr;
  return s;
}

// Threshold with Intensity: one plane built, blurred and measured.
void BM_BuildChannelsGreyBlurred(benchmark::State& state) {
  ResetSettings();
  AppSettings().BlurSigma = float(state.range(0));
  Segmenter s = FullHdFrame();
  for (auto _ : state) {
    BuildChannels(s, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(s.DecisionPlane.data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * s.PixelCount);
}
BENCHMARK(BM_BuildChannelsGreyBlurred)->Arg(0)->Arg(2)->Arg(50)->Unit(benchmark::kMillisecond);

// Watershed with RGB: three planes blurred.
void BM_BuildChannelsRgbBlurred(benchmark::State& state) {
  ResetSettings();
  AppSettings().SegmentMethod = MethodWatershed;
  AppSettings().BlurSigma = float(state.range(0));
  Segmenter s = FullHdFrame();
  for (auto _ : state) {
    BuildChannels(s, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(s.Channel[2].data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * s.PixelCount);
}
BENCHMARK(BM_BuildChannelsRgbBlurred)->Arg(2)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
