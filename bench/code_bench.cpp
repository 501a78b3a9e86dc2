// The code of every segment of 1920x1080 uniform noise thresholded at 0.5 (about 270,000
// segments): the HTML map with its marks drawn into the display buffer, as the code panel
// makes it; the marks alone; and both kinds of code streamed to a file, as tilvax-cli writes
// them. The analysis is made once, outside the timed region.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_image.h"
#include "codegen/code_generator.h"
#include "codegen/code_marks.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

constexpr std::uint32_t Width = 1920, Height = 1080;

struct AnalysedNoise {
  CTilvaxDoc Doc;

  AnalysedNoise() {
    ResetSettings();
    ResetCodeGenerator();
    Doc.TakeBitmapBlock(bench::SyntheticBitmapBlock(Width, Height, true));
    CurrentDocument = &Doc;
    AttachImage(Doc.Seg, CurrentAnalysisOptions());
    AppSettings().ThresholdFraction = 0.5f;
    BuildChannels(Doc.Seg, CurrentAnalysisOptions());
    SegmentCurrentDocument();
    Doc.Seg.Selected.assign(Doc.Seg.SegmentCount, 1);
    SyncCodeSegments(TheCodeGenerator());
  }
};

AnalysedNoise& Noise() {
  static AnalysedNoise noise;
  CurrentDocument = &noise.Doc;
  return noise;
}

void BM_HtmlCodeWithMarks_Noise(benchmark::State& state) {
  Noise();
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = 0;
  for (auto _ : state) {
    WriteCurrentHtml(g);
    benchmark::DoNotOptimize(g.Code.data());
  }
}

void BM_HtmlMarks_Noise(benchmark::State& state) {
  Segmenter& s = Noise().Doc.Seg;
  const std::vector<CodeMark> marks = TheCodeGenerator().WriteHtml(s, "noise.bmp");
  for (auto _ : state) {
    DrawCodeMarks(s, marks);
    benchmark::ClobberMemory();
  }
}

void BM_CodeStreamedToFile_Noise(benchmark::State& state) {
  Noise();
  CodeGenerator& g = TheCodeGenerator();
  g.SvgMode = state.range(0) != 0 ? 1 : 0;
  const std::string path = "/tmp/tilvax-bench-code." + std::string(g.SvgMode ? "svg" : "htm");
  for (auto _ : state) benchmark::DoNotOptimize(StreamCodeFile(g, path));
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_HtmlCodeWithMarks_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlMarks_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeStreamedToFile_Noise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
