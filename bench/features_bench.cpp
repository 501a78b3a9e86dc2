// Features and topology after tracing, at 1920x1080: the bench image (bench_image.h,
// resampled with nearest-neighbour sampling) thresholded at 0.3 and 0.6 of its grey range, and
// uniform noise thresholded at 0.5. Tracing runs outside the timed region.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "bench/bench_image.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"

namespace {

// Times feature, shape-factor and topology computation on a segmentation traced once per benchmark
// run. A generator fills a padded BGR image, TracedImage thresholds and traces it and saves three
// arrays, and each iteration restores those arrays with the clock paused before the timed calls.
// RunAnalysis times the three calls together, while RunSteps times the one picked by the benchmark
// argument. Both reset the shared settings before building the traced image, because its
// constructor stores the threshold fraction there.
constexpr std::uint32_t BenchWidth = 1920, BenchHeight = 1080;

// Bitmap rows (BGR, each padded to a multiple of 4 bytes) for a BenchWidth x BenchHeight image.
struct BenchImage {
  // Adding width mod 4 to three bytes per pixel gives a multiple of 4: width 5 gives 15 + 1 = 16,
  // and 1920 gives 5760 + 0.
  std::int32_t Stride = std::int32_t(3 * BenchWidth + (BenchWidth & 3));
  std::vector<std::uint8_t> Rows = std::vector<std::uint8_t>(std::size_t(Stride) * BenchHeight, 0);
  std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) { return &Rows[std::size_t(Stride) * y + 3 * x]; }
};

// The bench image (bench_image.h) resampled to the benchmark's size.
BenchImage ScaledPhotograph() {
  BenchImage image;
  image.Rows = bench::ResampledRows(BenchWidth, BenchHeight);
  return image;
}

BenchImage UniformNoise() {
  BenchImage image;
  // The fixed seed gives the same noise, and so the same segments, on every run.
  std::mt19937 random(12345);
  // Here x counts bytes rather than pixels, so each colour channel gets its own random draw.
  for (std::uint32_t y = 0; y < BenchHeight; ++y)
    for (std::uint32_t x = 0; x < 3 * BenchWidth; ++x) image.Pixel(0, y)[x] = std::uint8_t(random() & 0xFF);
  return image;
}

// A traced segmentation plus the arrays the analysis consumes or rewrites, so every
// iteration starts from the same state.
struct TracedImage {
  Segmenter S;
  std::vector<std::uint32_t> Area, Children, Parents;

  TracedImage(BenchImage& image, float fraction) {
    S.DisplayBuffer = image.Rows.data();
    S.Width = BenchWidth;
    S.Height = BenchHeight;
    MakePackedImage(S);
    AttachImage(S, CurrentAnalysisOptions());
    BuildChannels(S, CurrentAnalysisOptions());
    AppSettings().ThresholdFraction = fraction;
    ThresholdLabels(S, AppSettings().ThresholdFraction);
    TraceSegmentation(S, CurrentAnalysisOptions());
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

// Taking the image by value keeps its rows alive for as long as the traced segmentation points
// into them.
void RunAnalysis(benchmark::State& state, BenchImage image, float fraction) {
  ResetSettings();
  TracedImage traced(image, fraction);
  for (auto _ : state) {
    state.PauseTiming();
    traced.Restore();
    state.ResumeTiming();
    ComputeFeatures(traced.S, CurrentAnalysisOptions());
    ComputeShapeFactors(traced.S);
    UpdateTopology(traced.S, AppSettings().DistanceMeasure);
    benchmark::DoNotOptimize(traced.S.NeighbourList.data());
  }
  state.counters["segments"] = double(traced.S.SegmentCount);
  state.counters["entries"] = double(traced.S.NeighbourList.size());
  // The rate scales with the iteration count: 2.0736 Mpixel at 20 ms per iteration reads as about
  // 104 Mpixel/s.
  state.counters["Mpixel/s"] = benchmark::Counter(double(traced.S.PixelCount) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The three steps one at a time, to see where the time goes.
void RunSteps(benchmark::State& state, BenchImage image, float fraction) {
  ResetSettings();
  TracedImage traced(image, fraction);
  const int step = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    traced.Restore();
    // The steps before the measured one run untimed, so it gets the same input as in the full
    // sequence.
    if (step > 0) ComputeFeatures(traced.S, CurrentAnalysisOptions());
    if (step > 1) ComputeShapeFactors(traced.S);
    state.ResumeTiming();
    if (step == 0) ComputeFeatures(traced.S, CurrentAnalysisOptions());
    if (step == 1) ComputeShapeFactors(traced.S);
    if (step == 2) UpdateTopology(traced.S, AppSettings().DistanceMeasure);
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
// The arguments 0, 1 and 2 pick the step that RunSteps times.
BENCHMARK(BM_AnalysisStep_Photo030)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisStep_Noise)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
