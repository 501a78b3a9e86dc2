// One image through every step `tilvax-cli segment` takes: open, transforms, segmentations,
// joins, group steps, unit, and the output files. `segment` runs it once; `batch` runs it for
// each image, on several threads at once.
//
// Most options act on the image's own document alone, so such runs share nothing. The options
// that go through the window's process-wide state (colour groups picked by position, the
// example-group steps, --connect and --merge, --measure, --estimate-horizon and the
// transforms) run their image under one lock, from the start values, one image at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/segmenter.h"
#include "model/settings.h"
#include "tools/cli/segment_options.h"

// How one run reports, and where the batch takes part in it.
struct ImageRunHooks {
  // Threads for the row-band passes, the render copy and the GeoJSON formatting.
  int Threads = 1;
  // `segment`'s lines on standard output: the counts, --measure's and --estimate-horizon's.
  bool PrintLines = false;
  // Every message for standard error, whole lines without their line end, in order.
  std::function<void(const std::string& line)> Message;
  // Once the image is open, before the first segmentation: the batch waits here until the
  // memory its analysis needs is free of the other images in flight.
  std::function<void(const Segmenter& s)> BeforeAnalysis;
  // Once the analysis, the joins, the group steps and the unit are done, before any output is
  // written and any storage released: the batch makes its table rows here.
  std::function<void(const Segmenter& s)> Analysed;
};

struct ImageRunResult {
  int Status = 0;  // segment's exit status: 0 done, 1 a bad option value for this image, 2 refused
  bool Opened = false;
  std::uint32_t Width = 0, Height = 0, Segments = 0, Selected = 0;
  // The first failure in a few words, for a table ("cannot read this image: ..."); empty when ok.
  std::string Failure;
};

// The options that act on process-wide state, so that their images run one at a time.
bool NeedsProcessState(const SegmentOptions& o);
// The selection criteria of a list of --select choices, the others at their start values.
std::array<SelectCriterion, CriterionCount> CriteriaFor(const std::vector<CriterionChoice>& choices);
// What an analysis by `method` is told for these options, without reading any process-wide
// setting: the start values where the options name none.
AnalysisOptions AnalysisOptionsFor(const SegmentOptions& o, int method, int threads);

ImageRunResult RunImage(const SegmentOptions& o, const ImageRunHooks& hooks);
