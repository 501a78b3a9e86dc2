// The segmentation steps as the user triggers them, on the bench image opened as Open does:
// the trackbar drag and its release at fraction 0.5 (and at two fractions in turn), the
// memory traffic a drag step cannot do without, the Watershed and Label methods, and the
// pre-blur at two scales.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>

#include "bench/bench_image.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/pipeline.h"
#include "operations/segment_panels.h"
#include "base/row_bands.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"

namespace {

constexpr int HalfwayPosition = 50;  // the trackbar at fraction 0.5

// The bench image as an opened document with Threshold chosen on the Segment panel, which
// builds the grey plane and measures its own range (opening measures the projection's).
struct OpenedImage {
  CTilvaxDoc Doc;
  bool Opened = false;
  OpenedImage() {
    ResetSettings();
    Opened = OpenDocumentFile(Doc, bench::BenchImageFile());
    CurrentDocument = &Doc;
    if (Opened) ChooseSegmentMethod(MethodThreshold);
  }
  ~OpenedImage() { ResetSettings(); }
};

void Counters(benchmark::State& state, const Segmenter& s) {
  state.counters["segments"] = double(s.SegmentCount);
  state.counters["Mpixel"] = double(s.PixelCount) * 1e-6;
}

// One trackbar movement while the thumb is held: threshold, trace, render.
void DragPreview(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  TrackbarDragged(HalfwayPosition);
  for (auto _ : state) {
    TrackbarDragged(HalfwayPosition);
    benchmark::DoNotOptimize(image.Doc.Seg.SegmentCount);
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(DragPreview)->Unit(benchmark::kMillisecond);

// What no drag step can go below: the decision plane and the image read once and the display
// buffer written once, row bands on the worker threads like the drag's own passes. A plain
// loop: each display row is the image row, and the plane's values above the drag's level are
// counted so that its reading cannot be left out.
void FloorDragPreview(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  TrackbarDragged(HalfwayPosition);
  Segmenter& s = image.Doc.Seg;
  if (s.DecisionPlane.size() != s.PixelCount || !s.DisplayBuffer)
    return state.SkipWithError("the drag left no decision plane or display");
  const float level = ThresholdLevel(s, float(HalfwayPosition) / 100.0f);
  const std::size_t rowBytes = 3 * std::size_t{s.Width};
  std::atomic<std::uint64_t> above{0};
  for (auto _ : state) {
    above = 0;
    ForEachRowBand(s.Height, WorkerThreads(), MinBandRows(s.Width), [&](std::uint32_t first, std::uint32_t end) {
      std::uint64_t count = 0;
      for (std::uint32_t y = first; y < end; ++y) {
        const float* plane = s.DecisionPlane.data() + std::size_t{s.Width} * y;
        std::uint32_t row = 0;
        for (std::uint32_t x = 0; x < s.Width; ++x) row += plane[x] > level ? 1u : 0u;
        count += row;
        std::memcpy(s.DisplayBuffer + std::size_t(s.RowStride) * y, s.PackedImage.data() + rowBytes * y, rowBytes);
      }
      above += count;
    });
    benchmark::DoNotOptimize(above.load());
    benchmark::ClobberMemory();
  }
  const double bytes = double(s.PixelCount) * (sizeof(float) + 3 + 3);
  state.counters["MB"] = bytes * 1e-6;
  state.counters["bytes_per_second"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1024);
  state.counters["above"] = double(above.load());
}
BENCHMARK(FloorDragPreview)->Unit(benchmark::kMillisecond);

// The release: the full analysis with its 34 features, neighbour table and selection.
void Analyse(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  TrackbarReleased(HalfwayPosition);
  for (auto _ : state) {
    TrackbarReleased(HalfwayPosition);
    benchmark::DoNotOptimize(image.Doc.Seg.Features.data());
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(Analyse)->Unit(benchmark::kMillisecond);

// The release at fractions 0.5 and 0.51 in turn: every step begins on labels that were traced
// anew, so its start writes their run code, and its end finds them changed.
void AnalyseNewPosition(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  TrackbarReleased(HalfwayPosition);
  int position = HalfwayPosition;
  for (auto _ : state) {
    position = position == HalfwayPosition ? HalfwayPosition + 1 : HalfwayPosition;
    TrackbarReleased(position);
    benchmark::DoNotOptimize(image.Doc.Seg.Features.data());
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(AnalyseNewPosition)->Unit(benchmark::kMillisecond);

// The Watershed method as its radio button runs it (RGB, one pass), analysis included.
void Watershed(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  for (auto _ : state) {
    ChooseSegmentMethod(MethodWatershed);
    benchmark::DoNotOptimize(image.Doc.Seg.SegmentCount);
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(Watershed)->Unit(benchmark::kMillisecond);

// The Label method regrouping a threshold segmentation at 0.5 by colour, analysis included.
// Label works on the segments before it, so each run starts from the same copy.
void Label(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  TrackbarReleased(HalfwayPosition);
  const Segmenter before = image.Doc.Seg;
  for (auto _ : state) {
    state.PauseTiming();
    image.Doc.Seg = before;
    AppSettings().SegmentMethod = MethodThreshold;
    state.ResumeTiming();
    ChooseSegmentMethod(MethodLabel);
    benchmark::DoNotOptimize(image.Doc.Seg.SegmentCount);
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(Label)->Unit(benchmark::kMillisecond);

// The pre-blur of the Threshold plane at scale sigma: a recursive filter, so 2 and 50 cost
// the same.
void Blur(benchmark::State& state) {
  OpenedImage image;
  if (!image.Opened) return state.SkipWithError("the bench image did not open");
  AppSettings().SegmentMethod = MethodThreshold;
  AppSettings().BlurSigma = float(state.range(0));
  for (auto _ : state) {
    BuildChannels(image.Doc.Seg, CurrentAnalysisOptions());
    benchmark::DoNotOptimize(image.Doc.Seg.DecisionPlane.data());
  }
  Counters(state, image.Doc.Seg);
}
BENCHMARK(Blur)->Arg(2)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
