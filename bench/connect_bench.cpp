// Connect at 1920x1080 on uniform noise thresholded at 0.5 (about 270,000 segments), against
// one full Analyse of the same classes. Connect's joining is one pass over segments and
// neighbour entries plus one relabelling pass over the pixels; the Analyse after it is the
// pipeline's own. Every iteration starts from the same analysed segmentation, prepared
// outside the timed region.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

#include "analysis/connect.h"
#include "bench/bench_image.h"
#include "model/settings.h"
#include "operations/connect_commands.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"

namespace {

constexpr std::uint32_t Width = 1920, Height = 1080;

struct NoiseImage {
  std::vector<std::uint8_t> Rows;
  Segmenter S;
  std::vector<std::uint32_t> Classes;

  NoiseImage() {
    ResetSettings();
    bench::AttachThresholdedNoise(S, Rows, Width, Height);
    Classes = S.LabelMap;
  }
  // The classes analysed afresh, as the segmentation left them.
  void Reset() {
    S.LabelMap = Classes;
    S.CurrentSegment = 0;
    Analyse(S, CurrentAnalysisOptions());
  }
};

NoiseImage& Noise() {
  static NoiseImage image;
  return image;
}

void BM_Analyse_Noise(benchmark::State& state) {
  NoiseImage& image = Noise();
  for (auto _ : state) {
    state.PauseTiming();
    image.S.LabelMap = image.Classes;
    state.ResumeTiming();
    Analyse(image.S, CurrentAnalysisOptions());
  }
  state.counters["segments"] = double(image.S.SegmentCount);
}

// The whole operation: joining, then Analyse of the joined labels.
void RunConnect(benchmark::State& state, ConnectModeKind mode) {
  NoiseImage& image = Noise();
  std::uint32_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    image.Reset();
    before = image.S.SegmentCount;
    state.ResumeTiming();
    Connect(image.S, mode);
  }
  state.counters["segments_before"] = double(before);
  state.counters["segments_after"] = double(image.S.SegmentCount);
}

// The joining alone: what Connect adds to the Analyse it ends with.
void RunJoin(benchmark::State& state, ConnectModeKind mode) {
  NoiseImage& image = Noise();
  for (auto _ : state) {
    state.PauseTiming();
    image.Reset();
    state.ResumeTiming();
    JoinSegments(image.S, mode, AppSettings().DistanceMeasure);
    benchmark::DoNotOptimize(image.S.LabelMap.data());
  }
}

void BM_Connect_Full_Noise(benchmark::State& state) { RunConnect(state, ConnectModeKind::Full); }
void BM_Connect_Partly_Noise(benchmark::State& state) { RunConnect(state, ConnectModeKind::Partly); }
void BM_ConnectJoin_Full_Noise(benchmark::State& state) { RunJoin(state, ConnectModeKind::Full); }
void BM_ConnectJoin_Partly_Noise(benchmark::State& state) { RunJoin(state, ConnectModeKind::Partly); }

}  // namespace

BENCHMARK(BM_Analyse_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Connect_Full_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Connect_Partly_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectJoin_Full_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectJoin_Partly_Noise)->Unit(benchmark::kMillisecond);
