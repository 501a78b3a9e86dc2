// Peak memory per pixel of each step the memory check guards: a segmentation by each method
// for each purpose, and the joins that follow one (the Connect modes, a Merge stroke). Every
// allocation of this program passes through the counting operator new below, so the figures
// are those of the code's real allocations, from the bitmap block to the code text.
//
// Counters, in bytes per pixel: start_bpp what is live when the step begins (the image, its
// planes, an earlier analysis), extra_bpp the most the step allocates above that (the figure
// the check compares with the free memory), total_bpp both. Each step is measured from the
// states it can start from and on three pictures: uniform noise, a checkerboard of black and
// white pixels (every pixel a segment of its own for the two-class methods, the most segments
// any image can have) and a photograph (TILVAX_BENCH_IMAGE, else the generated picture).
// The sizes are small because the figures per pixel do not depend on the size.
// Built as its own program so the counting stays out of the timed benchmarks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "analysis/connect.h"
#include "bench/bench_image.h"
#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_output.h"
#include "operations/code_panel.h"
#include "operations/code_panel_state.h"
#include "operations/connect_commands.h"
#include "operations/document_commands.h"
#include "operations/image_setup.h"
#include "operations/pick_groups.h"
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

enum Picture { Noise = 0, Checker = 1, Photo = 2 };

std::vector<std::uint8_t> PictureBlock(Picture picture, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> block = bench::SyntheticBitmapBlock(width, height, true);
  const std::size_t stride = 3 * std::size_t{width} + (width & 3);
  if (picture == Checker) {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        for (std::size_t c = 0; c < 3; ++c) block[40 + stride * y + 3 * x + c] = (x + y) % 2 ? 255 : 0;
  } else if (picture == Photo) {
    const std::vector<std::uint8_t> rows = bench::ResampledRows(width, height);
    std::copy(rows.begin(), rows.end(), block.begin() + 40);
  }
  return block;
}

// The picture as the current document, attached and with its planes built, as an opened
// image is; no longer current once it goes.
struct PictureDocument {
  CTilvaxDoc Doc;
  bool Opened = false;
  PictureDocument(Picture picture, std::uint32_t width, std::uint32_t height) {
    CurrentDocument = &Doc;
    if (Doc.TakeBitmapBlock(PictureBlock(picture, width, height))) return;
    AttachImage(Doc.Seg, CurrentAnalysisOptions());
    BuildChannels(Doc.Seg, CurrentAnalysisOptions());
    Opened = true;
  }
  ~PictureDocument() { CurrentDocument = nullptr; }
  PictureDocument(const PictureDocument&) = delete;
  PictureDocument& operator=(const PictureDocument&) = delete;
};

void SelectEverySegment(bool on) {
  SelectCriterion& area = AppSettings().SelectCriteria[std::size_t(CriterionArea)];
  area.Enabled = on;
  area.Over = true;
  area.Threshold = 0;
}

// The analysis a later step starts from: Threshold at 0.5, which on the checkerboard makes
// every pixel a segment, for the window.
void AnalyseFirst(CTilvaxDoc& doc) {
  AppSettings().SegmentMethod = MethodThreshold;
  AppSettings().ThresholdFraction = 0.5f;
  RunSegmentation(doc, CurrentAnalysisOptions(), AnalysisPurpose::Interactive);
}

struct StepFigures {
  double Start = 0, Extra = 0;
};

// Runs `step` once on a fresh document of the picture after `prepare`, and counts.
template <class Prepare, class Step>
StepFigures MeasureStep(Picture picture, std::uint32_t width, std::uint32_t height, Prepare prepare, Step step,
                        benchmark::State& state) {
  const std::size_t before = LiveBytes.load();
  StepFigures figures;
  {
    PictureDocument document(picture, width, height);
    if (!document.Opened) {
      state.SkipWithError("the image was refused");
      return figures;
    }
    prepare(document.Doc);
    const std::size_t start = LiveBytes.load();
    PeakBytes = start;
    step(document.Doc);
    const double pixels = double(width) * double(height);
    figures.Start = double(start - before) / pixels;
    figures.Extra = double(PeakBytes.load() - start) / pixels;
  }
  return figures;
}

void Report(benchmark::State& state, const StepFigures& figures) {
  state.counters["start_bpp"] = figures.Start;
  state.counters["extra_bpp"] = figures.Extra;
  state.counters["total_bpp"] = figures.Start + figures.Extra;
}

// Also loads the photograph once, so that its own copy is not counted in the first step.
void QuietShell() {
  bench::TheBenchImage();
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string&, const std::string&) {};
  InstallShell(std::move(hooks));
}

// Arguments: method, picture, purpose (0 the window's, 1 outputs only), where it starts (0 a
// freshly opened image, 1 the Threshold analysis above), threshold fraction in percent,
// Pixels (Binarize), code (1: the code panel open with every segment selected, both kinds of
// code generated: the window's largest analysis).
void BM_Segmentation(benchmark::State& state) {
  const int method = int(state.range(0));
  const auto picture = Picture(state.range(1));
  const bool outputs = state.range(2) != 0, afterAnalysis = state.range(3) != 0, code = state.range(6) != 0;
  const float fraction = float(state.range(4)) / 100;
  QuietShell();
  StepFigures figures;
  double segments = 0;
  for (auto _ : state) {
    ResetSettings();
    ResetCodeGenerator();
    figures = MeasureStep(
        picture, 512, 512,
        [&](CTilvaxDoc& doc) {
          if (afterAnalysis) AnalyseFirst(doc);
          if (method == MethodGroup && doc.Seg.SegmentCount >= 2) {
            // Two colour groups, the segments of the first two pixels (black and white on the
            // checkerboard).
            StartPickGroups();
            PickColourGroup(doc.Seg, LabelAt(doc.Seg, 0));
            PickColourGroup(doc.Seg, LabelAt(doc.Seg, 1));
            EndPickGroups();
          }
          AppSettings().SegmentMethod = method;
          AppSettings().ThresholdFraction = fraction;
          AppSettings().PixelsMode = state.range(5) != 0;
          SelectEverySegment(code);
          if (code) OpenCodePanel();
        },
        [&](CTilvaxDoc& doc) {
          RunSegmentation(doc, CurrentAnalysisOptions(),
                          outputs ? AnalysisPurpose::OutputsOnly : AnalysisPurpose::Interactive);
          segments = double(doc.Seg.SegmentCount) / double(doc.Seg.PixelCount);
          if (code) {
            for (const bool svg : {false, true}) {
              CodePanelSetCodeType(svg);
              GenerateCode();
            }
            CloseCodePanel();
          }
        },
        state);
  }
  Report(state, figures);
  state.counters["segments_per_pixel"] = segments;
  InstallShell(ShellHooks{});
  ResetCodeGenerator();
}

// Arguments: picture, join (0 ... 5 the Connect modes, 6 a Merge stroke along the diagonal
// with the left button, which takes in the enclosed segments, 7 with the right). The join
// starts from the Threshold analysis above, every segment selected (for Connect Selected).
void BM_Join(benchmark::State& state) {
  const auto picture = Picture(state.range(0));
  const int join = int(state.range(1));
  QuietShell();
  StepFigures figures;
  for (auto _ : state) {
    ResetSettings();
    ResetCodeGenerator();
    figures = MeasureStep(
        picture, 512, 512,
        [](CTilvaxDoc& doc) {
          SelectEverySegment(true);
          AnalyseFirst(doc);
        },
        [join](CTilvaxDoc& doc) {
          Segmenter& s = doc.Seg;
          if (join < ConnectModeCount) {
            Connect(s, ConnectModeKind(join));
            return;
          }
          std::vector<std::uint32_t> stroke;
          for (std::uint32_t k = 0; k < std::min(s.Width, s.Height); ++k)
            stroke.push_back(LabelAt(s, k * (s.Width + 1)));
          MergeSegments(s, stroke, join == ConnectModeCount);
        },
        state);
  }
  Report(state, figures);
  InstallShell(ShellHooks{});
}

// Every method on every picture from both starting states at two thresholds, for both
// purposes; the window's purpose once more with the code panel open and everything selected.
void SegmentationCases(benchmark::internal::Benchmark* b) {
  for (const int method : {MethodThreshold, MethodLabel, MethodWatershed, MethodGroup, MethodBinarize, MethodEdgeDif})
    for (const int picture : {Noise, Checker, Photo})
      for (const int start : {0, 1})
        for (const int fraction : {0, 50})
          for (const int pixels : {1, 0}) {
            if (pixels == 0 && method != MethodBinarize) continue;
            for (const int outputs : {0, 1}) b->Args({method, picture, outputs, start, fraction, pixels, 0});
            b->Args({method, picture, 0, start, fraction, pixels, 1});
          }
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

BENCHMARK(BM_Segmentation)
    ->ArgNames({"method", "picture", "outputs", "after", "fraction", "pixels", "code"})
    ->Apply(SegmentationCases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Join)
    ->ArgNames({"picture", "join"})
    ->ArgsProduct({{Noise, Checker, Photo}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
