// One Info-mode measuring step between the two segments with the longest outlines of a
// segmented photograph (astronaut, 512 x 512, threshold 0.5): the cost of every mouse move
// while the left button is held, which projects both outer contours.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/inspect_panel.h"
#include "operations/measurement.h"
#include "operations/pipeline.h"

namespace {

void BM_MeasureDistances_LongestOutlines(benchmark::State& state) {
  ResetSettings();
  CTilvaxDoc doc;
  if (!OpenDocumentFile(doc, std::string(TILVAX_TEST_DATA) + "/astronaut.bmp")) {
    state.SkipWithError("cannot open the photograph");
    return;
  }
  AppSettings().ThresholdFraction = 0.5f;
  SegmentCurrentDocument();
  Segmenter& s = doc.Seg;
  if (s.SegmentCount < 2) {
    state.SkipWithError("fewer than two segments");
    return;
  }
  std::vector<std::uint32_t> order(s.SegmentCount);
  std::iota(order.begin(), order.end(), 0u);
  const auto outline = [&s](std::uint32_t seg) { return s.OuterContourStart[seg + 1] - s.OuterContourStart[seg]; };
  std::partial_sort(order.begin(), order.begin() + 2, order.end(),
                    [&outline](std::uint32_t a, std::uint32_t b) { return outline(a) > outline(b); });
  // A pixel of each: the first one listed for the segment.
  const std::uint32_t picks[2] = {s.SegmentPixels[s.SegmentPixelStart[order[0]]], s.SegmentPixels[s.SegmentPixelStart[order[1]]]};
  ResetMeasurement();
  int k = 0;
  for (auto _ : state) {
    s.PickedPixel = picks[k];
    s.CurrentSegment = LabelAt(s, s.PickedPixel);
    MeasureDistances(s);
    benchmark::DoNotOptimize(LastMouseDistances().Seg2SegMax);
    k ^= 1;
  }
  state.counters["vertices"] = double(outline(order[0]) + outline(order[1]));
  state.counters["segments"] = double(s.SegmentCount);
}

}  // namespace

BENCHMARK(BM_MeasureDistances_LongestOutlines)->Unit(benchmark::kMicrosecond);
