// Peak memory of the whole analysis per pixel: the figure the memory check refuses images
// with. Every allocation of this program passes through the counting operator new below, so
// the peak is that of the code's real allocations, from the bitmap block to the code text.
// Noise gives the most segments and the largest contour lists; the photograph is typical.
// Built as its own program so the counting stays out of the timed benchmarks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_image.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/code_panel.h"
#include "operations/code_panel_state.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

std::atomic<std::size_t> LiveBytes{0}, PeakBytes{0};

void Count(std::size_t bytes) {
  const std::size_t live = LiveBytes += bytes;
  std::size_t peak = PeakBytes.load();
  while (live > peak && !PeakBytes.compare_exchange_weak(peak, live)) {
  }
}

// The size lives in a header before the block, so delete can count it back.
constexpr std::size_t Header = alignof(std::max_align_t);

void* Allocate(std::size_t bytes) {
  auto* raw = static_cast<unsigned char*>(std::malloc(bytes + Header));
  if (raw == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(raw) = bytes;
  Count(bytes);
  return raw + Header;
}

void Release(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - Header;
  LiveBytes -= *reinterpret_cast<std::size_t*>(raw);
  std::free(raw);
}

// The synthetic picture as the current document, attached and with its planes built, as an
// opened image is; no longer current once it goes. Its allocations count from the start.
struct SyntheticDocument {
  CTilvaxDoc Doc;
  bool Opened = false;
  SyntheticDocument(std::uint32_t width, std::uint32_t height, bool noise) {
    CurrentDocument = &Doc;
    if (Doc.TakeBitmapBlock(bench::SyntheticBitmapBlock(width, height, noise))) return;
    AttachImage(Doc.Seg, CurrentAnalysisOptions());
    BuildChannels(Doc.Seg, CurrentAnalysisOptions());
    Opened = true;
  }
  ~SyntheticDocument() { CurrentDocument = nullptr; }
  SyntheticDocument(const SyntheticDocument&) = delete;
  SyntheticDocument& operator=(const SyntheticDocument&) = delete;
};

// A method (third argument) at threshold 0.5 with the code panel open: every output the analysis makes (render, both
// kinds of code) is built once. A fourth argument of 1 selects every segment, so the code
// and its marks cover all of them.
void AnalysePeak(benchmark::State& state, bool noise) {
  const std::uint32_t width = std::uint32_t(state.range(0)), height = std::uint32_t(state.range(1));
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string&, const std::string&) {};
  InstallShell(std::move(hooks));
  double perPixel = 0;
  for (auto _ : state) {
    ResetSettings();
    ResetCodeGenerator();
    AppSettings().ThresholdFraction = 0.5f;
    AppSettings().SegmentMethod = int(state.range(2));
    if (state.range(3) != 0) {
      SelectCriterion& area = AppSettings().SelectCriteria[std::size_t(CriterionArea)];
      area.Enabled = true;
      area.Over = true;
      area.Threshold = 0;
    }
    const std::size_t before = LiveBytes.load();
    PeakBytes = before;
    {
      SyntheticDocument synthetic(width, height, noise);
      if (!synthetic.Opened) {
        state.SkipWithError("the image was refused");
        break;
      }
      CTilvaxDoc& doc = synthetic.Doc;
      OpenCodePanel();
      SegmentCurrentDocument();
      for (const bool svg : {false, true}) {
        CodePanelSetCodeType(svg);
        GenerateCode();
      }
      CloseCodePanel();
      benchmark::DoNotOptimize(TheCodeGenerator().Code.data());
      if (doc.Seg.SegmentCount == 0) state.SkipWithError("nothing was segmented");
    }
    perPixel = double(PeakBytes.load() - before) / (double(width) * double(height));
  }
  state.counters["bytes_per_pixel"] = perPixel;
  InstallShell(ShellHooks{});
  ResetCodeGenerator();
}

// The command line's last segmentation, after which only outputs follow: the analysis marked
// OutputsOnly, without the code panel (the command line streams its code to the files). On
// noise the peak counted here is the trimming of the contour lists, whose reserved storage
// counts in full although a tracing touches only what it writes; the resident peak of the
// command line sits later, at the features and the display.
void OutputsOnlyPeak(benchmark::State& state, bool noise) {
  const std::uint32_t width = std::uint32_t(state.range(0)), height = std::uint32_t(state.range(1));
  double perPixel = 0;
  for (auto _ : state) {
    ResetSettings();
    AppSettings().ThresholdFraction = 0.5f;
    const std::size_t before = LiveBytes.load();
    PeakBytes = before;
    {
      SyntheticDocument synthetic(width, height, noise);
      if (!synthetic.Opened) {
        state.SkipWithError("the image was refused");
        break;
      }
      RunSegmentation(synthetic.Doc, CurrentAnalysisOptions(), AnalysisPurpose::OutputsOnly);
      if (synthetic.Doc.Seg.SegmentCount == 0) state.SkipWithError("nothing was segmented");
    }
    perPixel = double(PeakBytes.load() - before) / (double(width) * double(height));
  }
  state.counters["bytes_per_pixel"] = perPixel;
}

void BM_AnalysisPeakMemoryNoise(benchmark::State& state) { AnalysePeak(state, true); }
void BM_AnalysisPeakMemoryGradient(benchmark::State& state) { AnalysePeak(state, false); }
void BM_OutputsOnlyPeakMemoryNoise(benchmark::State& state) { OutputsOnlyPeak(state, true); }
void BM_OutputsOnlyPeakMemoryGradient(benchmark::State& state) { OutputsOnlyPeak(state, false); }

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

BENCHMARK(BM_AnalysisPeakMemoryNoise)
    ->ArgsProduct({{512}, {512}, {MethodThreshold, MethodLabel, MethodWatershed, MethodBinarize, MethodEdgeDif}, {0, 1}})
    ->Args({1920, 1080, MethodThreshold, 0})
    ->Args({1920, 1080, MethodThreshold, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_AnalysisPeakMemoryGradient)
    ->Args({1920, 1080, MethodThreshold, 0})
    ->Args({1920, 1080, MethodThreshold, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OutputsOnlyPeakMemoryNoise)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OutputsOnlyPeakMemoryGradient)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->Iterations(1);
