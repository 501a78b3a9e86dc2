// TraceSegmentation alone, on a thresholded photograph and on noise, at full-HD and around it.
// The class map is restored outside the timed region before every run, since tracing
// overwrites LabelMap with the segment indices.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

#include "bench/bench_image.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/image_kit.h"

namespace {

void RunTrace(benchmark::State& state, std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& classes) {
  ResetSettings();
  Segmenter s = ClassImage(w, h, classes);
  TraceSegmentation(s, CurrentAnalysisOptions());  // first run sizes every array
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(s.LabelMap.data(), classes.data(), classes.size() * sizeof(classes[0]));
    state.ResumeTiming();
    TraceSegmentation(s, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(s.SegmentCount);
  }
  state.counters["segments"] = s.SegmentCount;
  state.counters["holes"] = s.InnerContourCount - 1;
  state.counters["pixels"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

// The bench image (bench_image.h) in grey, resampled to w x h and thresholded at a fraction
// of its grey range.
void BM_TracePhotograph(benchmark::State& state) {
  const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
  const float fraction = float(state.range(2)) / 10.0f;
  const bench::BenchImage& image = bench::TheBenchImage();
  GreyImage photo{image.Width, image.Height, std::vector<float>(std::size_t{image.Width} * image.Height)};
  for (std::size_t p = 0; p < photo.Grey.size(); ++p)
    photo.Grey[p] = float((double(image.Bgr[3 * p]) + image.Bgr[3 * p + 1] + image.Bgr[3 * p + 2]) / 3.0);
  RunTrace(state, w, h, ThresholdClasses(Resample(photo, w, h), fraction));
}

// Uniform random classes: every pixel boundary is a crack with probability 1 - 1/classes.
void BM_TraceNoise(benchmark::State& state) {
  const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
  const auto classes = std::uint32_t(state.range(2));
  RunTrace(state, w, h, RandomClasses(w * h, classes, 1));
}

// The label steps a deferred trace leaves (EnsureLabels) alone, on the trace's threads. They
// take the areas off for the holes, so the traced areas are put back before every run.
void RunLabelSteps(benchmark::State& state, std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& classes) {
  ResetSettings();
  Segmenter s = ClassImage(w, h, classes);
  AnalysisOptions options = CurrentAnalysisOptions();
  options.DeferLabels = true;
  options.Threads = int(state.range(2));
  TraceSegmentation(s, options);
  const std::vector<std::uint32_t> tracedAreas = s.SegmentArea;
  EnsureLabels(s);  // the first run sizes every array
  for (auto _ : state) {
    state.PauseTiming();
    s.SegmentArea = tracedAreas;
    s.LabelsPending = true;
    state.ResumeTiming();
    EnsureLabels(s);
    benchmark::DoNotOptimize(s.SegmentPixels.data());
  }
  state.counters["segments"] = s.SegmentCount;
}

// The bench image thresholded at half its grey range, at its own size.
void BM_LabelStepsPhotograph(benchmark::State& state) {
  const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
  const bench::BenchImage& image = bench::TheBenchImage();
  GreyImage photo{image.Width, image.Height, std::vector<float>(std::size_t{image.Width} * image.Height)};
  for (std::size_t p = 0; p < photo.Grey.size(); ++p)
    photo.Grey[p] = float((double(image.Bgr[3 * p]) + image.Bgr[3 * p + 1] + image.Bgr[3 * p + 2]) / 3.0);
  RunLabelSteps(state, w, h, ThresholdClasses(Resample(photo, w, h), 0.5f));
}

void BM_LabelStepsNoise(benchmark::State& state) {
  const auto w = std::uint32_t(state.range(0)), h = std::uint32_t(state.range(1));
  RunLabelSteps(state, w, h, RandomClasses(w * h, 2, 1));
}

}  // namespace

BENCHMARK(BM_LabelStepsPhotograph)
    ->ArgNames({"w", "h", "threads"})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Args({6000, 4000, 1})
    ->Args({6000, 4000, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelStepsNoise)
    ->ArgNames({"w", "h", "threads"})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePhotograph)
    ->ArgNames({"w", "h", "tenths"})
    ->Args({1920, 1080, 3})
    ->Args({1920, 1080, 6})
    ->Args({960, 540, 3})
    ->Args({3840, 2160, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceNoise)
    ->ArgNames({"w", "h", "classes"})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 16})
    ->Args({960, 540, 2})
    ->Args({3840, 2160, 2})
    ->Unit(benchmark::kMillisecond);
