// BuildChannels with pre-blur on a camera-sized frame. The blur is recursive, so sigma 2 and
// sigma 50 must cost about the same.
#include <benchmark/benchmark.h>

#include "model/settings.h"
#include "segment/channels.h"

namespace {

Segmenter FullHdFrame() {
  Segmenter s;
  s.Width = 1920, s.Height = 1080;
  s.PixelCount = s.Width * s.Height;
  s.PackedImage.resize(3 * std::size_t(s.PixelCount));
  for (std::size_t i = 0; i < s.PackedImage.size(); ++i) s.PackedImage[i] = std::uint8_t((i * 7919) >> 5);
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
