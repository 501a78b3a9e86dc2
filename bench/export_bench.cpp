// The exports other programs read, for every segment of 1920x1080 uniform noise thresholded at
// 0.5 (about 270,000 segments, the most an image of that size gives): the GeoJSON outlines,
// the feature table in both forms and the label image, each written to a file as tilvax-cli
// writes it. The analysis is made once, outside the timed region; BM_CodeStreamedToFile_Noise/1
// (code_bench.cpp) is the SVG of the same segments, all selected.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_image.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/segment_exports.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

struct AnalysedNoise {
  CTilvaxDoc Doc;

  AnalysedNoise() {
    ResetSettings();
    Doc.TakeBitmapBlock(bench::SyntheticBitmapBlock(1920, 1080, true));
    CurrentDocument = &Doc;
    AttachImage(Doc.Seg, CurrentAnalysisOptions());
    AppSettings().ThresholdFraction = 0.5f;
    BuildChannels(Doc.Seg, CurrentAnalysisOptions());
    SegmentCurrentDocument();
    CurrentDocument = nullptr;
  }
};

const Segmenter& Noise() {
  static AnalysedNoise noise;
  return noise.Doc.Seg;
}

void Written(benchmark::State& state, const ExportResult& result) {
  if (!result.Written) state.SkipWithError(result.Text.c_str());
}

// Arg: the threads that format it (WorkerThreads() in the program: the cores, at most 4).
void BM_GeoJsonNoise(benchmark::State& state) {
  const Segmenter& s = Noise();
  const std::string path = "/tmp/tilvax-bench-export.geojson";
  GeoJsonOptions options;
  options.Threads = int(state.range(0));
  for (auto _ : state) Written(state, ExportGeoJson(s, path, options));
  state.counters["segments"] = double(s.SegmentCount);
  std::remove(path.c_str());
}

// Arg 0 the tab-separated table, 1 the CSV.
void BM_FeatureTableNoise(benchmark::State& state) {
  const Segmenter& s = Noise();
  const std::string path = state.range(0) != 0 ? "/tmp/tilvax-bench-export.csv" : "/tmp/tilvax-bench-export.txt";
  for (auto _ : state) Written(state, ExportFeatureTable(s, path, false));
  std::remove(path.c_str());
}

void BM_LabelImageNoise(benchmark::State& state) {
  const Segmenter& s = Noise();
  const std::string path = "/tmp/tilvax-bench-export.tif";
  for (auto _ : state) Written(state, ExportLabelImage(s, path));
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_GeoJsonNoise)->Name("GeoJsonNoise")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FeatureTableNoise)->Name("FeatureTableNoise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelImageNoise)->Name("LabelImageNoise")->Unit(benchmark::kMillisecond);
