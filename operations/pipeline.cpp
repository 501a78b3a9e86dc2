#include "operations/pipeline.h"

#include "analysis/features.h"
#include "analysis/selection.h"
#include "analysis/topology.h"
#include "model/settings.h"
#include "codegen/code_generator.h"
#include "segment/channels.h"
#include "segment/label_by_colour.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "segment/watershed.h"
#include "display/render.h"
#include "model/shell.h"

namespace {

// Begin now, End however the analysis is left.
struct AnalysisReport {
  AnalysisReport() { ReportAnalysis(AnalysisPhase::Begin); }
  ~AnalysisReport() { ReportAnalysis(AnalysisPhase::End); }
  AnalysisReport(const AnalysisReport&) = delete;
  AnalysisReport& operator=(const AnalysisReport&) = delete;
};

void Step() { ReportAnalysis(AnalysisPhase::Step); }

void RunSelectedMethod(Segmenter& s) {
  const Settings& set = AppSettings();
  switch (set.SegmentMethod) {
    case MethodLabel:
      BuildChannels(s);
      LabelByColour(s);
      break;
    case MethodThreshold:
      if (s.DecisionPlane.empty()) BuildChannels(s);
      ThresholdLabels(s);
      break;
    case MethodWatershed:
      BuildChannels(s);
      WatershedSegment(s);
      break;
    case MethodBinarize:
      // With Pixels off the plane is kept from the last segmentation, but a new camera frame
      // released it: binarize the frame's own values rather than leave one segment.
      if (set.PixelsMode || s.DecisionPlane.size() != s.PixelCount) BuildChannels(s);
      BinarizeLabels(s);
      break;
    case MethodEdgeDif:
      // Edge Dif builds its cracks while tracing, from the planes as they are; a camera frame
      // released them, and without planes every edge difference would be 0.
      if (s.Channel[0].size() != s.PixelCount) BuildChannels(s);
      break;
    // A Grow drag prepared LabelMap itself.
    default:
      break;
  }
}

}  // namespace

void RunSegmentation() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  if (s->LabelMap.size() != s->PixelCount) s->LabelMap.assign(s->PixelCount, 0);
  // Group has no colour groups to assign, so it stops before any tracing.
  if (AppSettings().SegmentMethod == MethodGroup) return;
  const AnalysisReport report;
  RunSelectedMethod(*s);
  Step();
  if (AppSettings().DragPreview) {
    TraceSegmentation(*s);
    RenderDisplay(*s);
  } else {
    Analyse(*s);
  }
  s->CurrentSegment = 0;
}

void Analyse(Segmenter& s) {
  const AnalysisReport report;
  TraceSegmentation(s);
  Step();
  ComputeFeatures(s);
  ComputeShapeFactors(s);
  ComputeSegmentValues(s);
  Step();
  const Settings& set = AppSettings();
  if (set.SegmentMethod != MethodThreshold && !set.PixelsMode) PaintSegmentValues(s);
  UpdateTopology(s);
  Step();
  ComputeSelection(s);
  if (CodeOutputActive()) RegenerateCode();
  Step();
  RenderDisplay(s);
}
