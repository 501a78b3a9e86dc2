// Selecting an example group's members: one classification per segment, each at most
// 20 groups x 34 features. The segments are those of 1920x1080 uniform noise thresholded at
// 0.5 (about 270,000), with every feature shown and 20 groups learnt from its segments.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

#include "analysis/features.h"
#include "analysis/group_classifier.h"
#include "bench/bench_image.h"
#include "model/settings.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"

namespace {

constexpr std::uint32_t Width = 1920, Height = 1080;

struct NoiseSegments {
  std::vector<std::uint8_t> Rows;
  Segmenter S;
  ExampleGroupTable Table;

  NoiseSegments() {
    bench::AttachThresholdedNoise(S, Rows, Width, Height);
    TraceSegmentation(S, CurrentAnalysisOptions());
    ComputeFeatures(S, CurrentAnalysisOptions());
    ComputeShapeFactors(S);
    S.Selected.assign(S.SegmentCount, 0);
    S.FeatureShown.assign(FeatureCount, 1);
    Table.GroupCount = GroupCapacity;
    Table.GroupMean.assign(GroupCapacity * FeatureCount, 0.0f);
    Table.GroupVariance.assign(GroupCapacity * FeatureCount, 1.0f);
    for (std::uint32_t g = 0; g < GroupCapacity; ++g)
      for (int k = 0; k < FeatureCount; ++k) {
        const SegmentFeatures& f = S.Features[(std::size_t(g) * 7919u) % S.SegmentCount];
        Table.GroupMean[g * FeatureCount + std::size_t(k)] = f[std::size_t(k)];
        Table.GroupVariance[g * FeatureCount + std::size_t(k)] = f[std::size_t(k)] * f[std::size_t(k)] + 1.0f;
      }
  }
};

void BM_SelectGroup(benchmark::State& state) {
  static NoiseSegments noise;
  for (auto _ : state) {
    SelectGroupMembers(noise.S, noise.Table, 3);
    benchmark::DoNotOptimize(noise.S.SelectedCount);
  }
  state.counters["segments"] = double(noise.S.SegmentCount);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * noise.S.SegmentCount);
}

}  // namespace

BENCHMARK(BM_SelectGroup)->Unit(benchmark::kMillisecond);
