// Features and topology after tracing, at 1920x1080: a photograph (astronaut, scaled up
// with nearest-neighbour sampling) thresholded at 0.3 and 0.6 of its grey range, and
// uniform noise thresholded at 0.5. Tracing runs outside the timed region.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "app/settings.h"
#include "core/trace.h"
#include "tools/cli/grey_threshold.h"

namespace {

constexpr std::uint32_t BenchWidth = 1920, BenchHeight = 1080;

Bmp24Image ScaledPhotograph() {
  Bmp24Image source, image;
  std::string error;
  if (!ReadBmp24(std::string(TILVAX_TEST_DATA) + "/astronaut.bmp", source, error)) return image;
  image.Width = BenchWidth;
  image.Height = BenchHeight;
  image.Bgr.resize(3 * std::size_t{BenchWidth} * BenchHeight);
  for (std::uint32_t y = 0; y < BenchHeight; ++y)
    for (std::uint32_t x = 0; x < BenchWidth; ++x) {
      const std::uint32_t sx = x * source.Width / BenchWidth, sy = y * source.Height / BenchHeight;
      for (int c = 0; c < 3; ++c)
        image.Bgr[3 * (x + std::size_t{BenchWidth} * y) + std::size_t(c)] =
            source.Bgr[3 * (sx + std::size_t{source.Width} * sy) + std::size_t(c)];
    }
  return image;
}

Bmp24Image UniformNoise() {
  Bmp24Image image;
  image.Width = BenchWidth;
  image.Height = BenchHeight;
  image.Bgr.resize(3 * std::size_t{BenchWidth} * BenchHeight);
  std::mt19937 random(12345);
  for (auto& byte : image.Bgr) byte = std::uint8_t(random() & 0xFF);
  return image;
}

// A traced segmentation plus the arrays the analysis consumes or rewrites, so every
// iteration starts from the same state.
struct TracedImage {
  Segmenter S;
  std::vector<std::uint32_t> Area, Children, Parents;

  TracedImage(Bmp24Image image, float fraction) {
    PrepareSegmenter(S, std::move(image));
    MakeGreyDecisionPlane(S);
    ThresholdDecisionPlane(S, fraction);
    TraceSegmentation(S);
    Area = S.SegmentArea;
    Children = S.ChildCount;
    Parents = S.ParentSegment;
  }
  void Restore() {
    S.SegmentArea = Area;
    S.ChildCount = Children;
    S.ParentSegment = Parents;
  }
};

void RunAnalysis(benchmark::State& state, Bmp24Image image, float fraction) {
  ResetSettings();
  TracedImage traced(std::move(image), fraction);
  for (auto _ : state) {
    state.PauseTiming();
    traced.Restore();
    state.ResumeTiming();
    ComputeFeatures(traced.S);
    ComputeShapeFactors(traced.S);
    UpdateTopology(traced.S);
    benchmark::DoNotOptimize(traced.S.NeighbourList.data());
  }
  state.counters["segments"] = double(traced.S.SegmentCount);
  state.counters["entries"] = double(traced.S.NeighbourList.size());
  state.counters["Mpixel/s"] = benchmark::Counter(double(traced.S.PixelCount) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The three steps one at a time, to see where the time goes.
void RunSteps(benchmark::State& state, Bmp24Image image, float fraction) {
  ResetSettings();
  TracedImage traced(std::move(image), fraction);
  const int step = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    traced.Restore();
    if (step > 0) ComputeFeatures(traced.S);
    if (step > 1) ComputeShapeFactors(traced.S);
    state.ResumeTiming();
    if (step == 0) ComputeFeatures(traced.S);
    if (step == 1) ComputeShapeFactors(traced.S);
    if (step == 2) UpdateTopology(traced.S);
  }
  state.SetLabel(step == 0 ? "ComputeFeatures" : step == 1 ? "ComputeShapeFactors" : "UpdateTopology");
}

void BM_FeaturesTopology_Photo030(benchmark::State& state) { RunAnalysis(state, ScaledPhotograph(), 0.3f); }
void BM_FeaturesTopology_Photo060(benchmark::State& state) { RunAnalysis(state, ScaledPhotograph(), 0.6f); }
void BM_FeaturesTopology_Noise(benchmark::State& state) { RunAnalysis(state, UniformNoise(), 0.5f); }
void BM_AnalysisStep_Photo030(benchmark::State& state) { RunSteps(state, ScaledPhotograph(), 0.3f); }
void BM_AnalysisStep_Noise(benchmark::State& state) { RunSteps(state, UniformNoise(), 0.5f); }

}  // namespace

BENCHMARK(BM_FeaturesTopology_Photo030)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeaturesTopology_Photo060)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeaturesTopology_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisStep_Photo030)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisStep_Noise)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
