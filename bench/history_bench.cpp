// The undo history on the bench picture: an Undo and a Redo of a connect (each puts a
// segmentation back from its label map and analyses it again), with what the step keeps;
// what recording a selection stroke costs; and the label map's run code on thresholded
// noise, the worst case of segments per pixel, and on the bench picture, written and compared
// on the worker threads.
#include <benchmark/benchmark.h>

#include "base/run_length.h"
#include "bench/bench_image.h"
#include "document/tilvax_doc.h"
#include "operations/connect_commands.h"
#include "operations/history.h"
#include "operations/pipeline.h"
#include "operations/session.h"

namespace {

void BM_UndoRedo_Connect(benchmark::State& state) {
  ResetSession();
  CTilvaxDoc doc;
  OpenDocumentFile(doc, bench::BenchImageFile());
  const CurrentDocumentScope current(doc);
  AppSettings().ThresholdFraction = 0.3f;
  RunSegmentation(doc, CurrentAnalysisOptions());
  const std::uint32_t segments = doc.Seg.SegmentCount;
  ConnectPanelButton(ConnectModeKind::Partly);
  for (auto _ : state) {
    UndoStep(doc);
    RedoStep(doc);
  }
  const DocumentState& before = doc.History.Undo.back().State;
  state.counters["pixels"] = double(doc.Seg.PixelCount);
  state.counters["segments"] = double(segments);
  state.counters["image_bytes"] = double(before.Image.Pixels->size());
  state.counters["label_code_bytes"] = double(before.Segmentation.Labels->size());
  state.counters["label_bytes_raw"] = 4.0 * doc.Seg.PixelCount;
  state.counters["history_bytes"] = double(HistoryBytes(doc.History));
}
BENCHMARK(BM_UndoRedo_Connect)->Unit(benchmark::kMillisecond);

// What recording costs a stroke of the Select mouse mode: the state captured at the press
// (the image compared with the one kept, the label code reused), and at the release the
// check that something changed. The steps kept hold the image and the label code, as in use.
void BM_RecordSelectStroke(benchmark::State& state) {
  ResetSession();
  CTilvaxDoc doc;
  OpenDocumentFile(doc, bench::BenchImageFile());
  AppSettings().ThresholdFraction = 0.3f;
  RunSegmentation(doc, CurrentAnalysisOptions());
  BeginStep(doc.Seg, EditStep::SelectStroke);
  EndStep(doc.Seg);
  for (auto _ : state) {
    BeginStep(doc.Seg, EditStep::SelectStroke);
    doc.Seg.Selected[0] = doc.Seg.Selected[0] ? 0 : 1;
    EndStep(doc.Seg);
  }
  state.counters["steps"] = double(doc.History.Undo.size());
}
BENCHMARK(BM_RecordSelectStroke)->Unit(benchmark::kMicrosecond);

void BM_LabelCode_Noise(benchmark::State& state) {
  ResetSettings();
  std::vector<std::uint8_t> rows;
  Segmenter s;
  bench::AttachThresholdedNoise(s, rows, 1920, 1080);
  Analyse(s, CurrentAnalysisOptions());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> code = EncodeRuns(s.LabelMap, WorkerThreads());
    bytes = code.size();
    benchmark::DoNotOptimize(code.data());
  }
  state.counters["segments"] = double(s.SegmentCount);
  state.counters["label_code_bytes"] = double(bytes);
  state.counters["label_bytes_raw"] = 4.0 * s.PixelCount;
}
BENCHMARK(BM_LabelCode_Noise)->Unit(benchmark::kMillisecond);

// The run code of the bench picture's label map at fraction 0.5 on the worker threads: what a
// step beginning on labels not encoded yet writes, and what its end compares when the labels
// were traced again.
struct PhotoLabels {
  CTilvaxDoc Doc;
  PhotoLabels() {
    ResetSession();
    OpenDocumentFile(Doc, bench::BenchImageFile());
    AppSettings().ThresholdFraction = 0.5f;
    RunSegmentation(Doc, CurrentAnalysisOptions());
  }
};

void BM_LabelCode_Photo(benchmark::State& state) {
  const PhotoLabels photo;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> code = EncodeRuns(photo.Doc.Seg.LabelMap, WorkerThreads());
    bytes = code.size();
    benchmark::DoNotOptimize(code.data());
  }
  state.counters["threads"] = WorkerThreads();
  state.counters["label_code_bytes"] = double(bytes);
}
BENCHMARK(BM_LabelCode_Photo)->Unit(benchmark::kMillisecond);

void BM_LabelsEqual_Photo(benchmark::State& state) {
  const PhotoLabels photo;
  const std::vector<std::uint32_t>& labels = photo.Doc.Seg.LabelMap;
  const std::vector<std::uint8_t> code = EncodeRuns(labels);
  for (auto _ : state) benchmark::DoNotOptimize(RunsEqual(code, labels, WorkerThreads()));
  state.counters["threads"] = WorkerThreads();
  state.counters["label_code_bytes"] = double(code.size());
}
BENCHMARK(BM_LabelsEqual_Photo)->Unit(benchmark::kMillisecond);

}  // namespace
