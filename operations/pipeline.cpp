#include "operations/pipeline.h"

#include "analysis/features.h"
#include "analysis/topology.h"
#include "document/tilvax_doc.h"
#include "model/example_groups.h"
#include "base/release_storage.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/publish.h"
#include "operations/selection_operations.h"
#include "segment/channels.h"
#include "segment/group_labels.h"
#include "segment/label_by_colour.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "segment/watershed.h"

namespace {

// Begin now, End however the analysis is left.
struct AnalysisReport {
  AnalysisReport() { ReportAnalysis(AnalysisPhase::Begin); }
  ~AnalysisReport() { ReportAnalysis(AnalysisPhase::End); }
  AnalysisReport(const AnalysisReport&) = delete;
  AnalysisReport& operator=(const AnalysisReport&) = delete;
};

void Step() { ReportAnalysis(AnalysisPhase::Step); }

// Image -> planes -> classes: the selected method leaves one class number per pixel, or,
// for Threshold, goes straight on to the traced segments (true): its classes are a plain
// comparison with the plane, so the crack grid is built from the plane without a class map.
bool RunSelectedMethod(Segmenter& s, const AnalysisOptions& set) {
  switch (set.SegmentMethod) {
    case MethodLabel:
      BuildChannels(s, set);
      LabelByColour(s);
      break;
    case MethodThreshold:
      if (s.DecisionPlane.empty()) BuildChannels(s, set);
      if (s.DecisionPlane.size() == s.PixelCount) {
        TraceThresholdPlane(s, ThresholdLevel(s, set.ThresholdFraction), set);
        StampNewSegmentation(s);
        return true;
      }
      ThresholdLabels(s, set.ThresholdFraction);
      break;
    case MethodWatershed:
      BuildChannels(s, set);
      WatershedSegment(s, set);
      break;
    case MethodBinarize:
      // With Pixels off the plane is kept from the last segmentation, but a new camera frame
      // released it: binarize the frame's own values rather than leave one segment.
      if (set.PixelsMode || s.DecisionPlane.size() != s.PixelCount) BuildChannels(s, set);
      BinarizeLabels(s, set.PixelsMode);
      break;
    case MethodEdgeDif:
      // Edge Dif builds its cracks while tracing, from the planes as they are; a camera frame
      // released them, and without planes every edge difference would be 0.
      if (s.Channel[0].size() != s.PixelCount) BuildChannels(s, set);
      break;
    case MethodGroup:
      GroupLabels(s, set.ColourGroupMeans);
      break;
    // A Grow drag prepared LabelMap itself.
    default:
      break;
  }
  return false;
}

void ReleasePlanes(Segmenter& s) {
  ReleaseStorage(s.DecisionPlane);
  ReleaseStorage(s.GradientPlane);
  for (auto& plane : s.Channel) ReleaseStorage(plane);
  ReleaseStorage(s.EdgeDiffH);
  ReleaseStorage(s.EdgeDiffV);
}

// The analysis of a Segmenter marked OutputsOnly: the results of the full analysis below, in
// an order that lets each large array go once no later step and no output reads it. The
// border marks need the label map, which the features, the selection
// and the display do not read, so it is rebuilt only for the neighbour table, after the
// display has drawn the pixel groups and boundary lists for the last time.
void AnalyseForOutputs(Segmenter& s, const AnalysisOptions& options) {
  MarkBorderSegments(s);
  ReleaseStorage(s.LabelMap);
  ComputeFeatures(s, options);
  ComputeShapeFactors(s, PixelPasses::Fastest, options.Threads);
  ComputeSegmentValues(s, options);
  Step();
  SelectByCriteria(s);
  Step();
  Publish(s, PublishSegments);
  ReleaseStorage(s.BoundaryPixels);
  ReleaseStorage(s.BoundaryPixelStart);
  LabelsFromPixelGroups(s);
  ReleaseStorage(s.SegmentPixels);
  ReleaseStorage(s.SegmentPixelStart);
  BuildNeighbourTable(s);
  PropagateParents(s);
  ReleaseStorage(s.NeighbourDistance);
  ReleaseStorage(s.NearestEntry);
  ReleaseStorage(s.EntryMark);
}

// Everything after tracing: features, segment values, topology, selection, publishing.
void AnalyseTraced(Segmenter& s, const AnalysisOptions& options) {
  Step();
  const bool outputsOnly = s.OutputsOnly;
  s.OutputsOnly = false;
  // Nothing after the tracing reads the planes: a method other than Threshold would only
  // paint segment values into one, which no output reads.
  if (outputsOnly) ReleasePlanes(s);
  // The tracing left its label steps for now: what it reserved goes back first, so the label
  // arrays and the per-segment tables never sit beside the untrimmed lists. The crack grid
  // is kept only from one drag step to the next.
  TrimTraceLists(s);
  ReleaseStorage(s.CrackGrid);
  EnsureLabels(s);
  if (outputsOnly) {
    AnalyseForOutputs(s, options);
    return;
  }
  ComputeFeatures(s, options);
  ComputeShapeFactors(s, PixelPasses::Fastest, options.Threads);
  ComputeSegmentValues(s, options);
  Step();
  if (options.SegmentMethod != MethodThreshold && !options.PixelsMode) PaintSegmentValues(s);
  UpdateTopology(s, options.DistanceMeasure);
  Step();
  SelectByCriteria(s);
  Step();
  Publish(s, PublishSegments);
}

// Tracing renumbers the segments: whatever was remembered by number belongs to the old ones.
void Trace(Segmenter& s, const AnalysisOptions& options) {
  TraceSegmentation(s, options);
  StampNewSegmentation(s);
}

}  // namespace

void StampNewSegmentation(Segmenter& s) {
  static std::uint64_t lastSerial = 0;
  s.SegmentationSerial = ++lastSerial;
}

void RunSegmentation() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  if (s->LabelMap.size() != s->PixelCount) s->LabelMap.assign(s->PixelCount, 0);
  // Without colour groups Group has nothing to assign, so it stops before any tracing.
  if (AppSettings().SegmentMethod == MethodGroup && ColourGroups().Groups.empty()) return;
  const AnalysisReport report;
  AnalysisOptions options = CurrentAnalysisOptions();
  // A drag draws contours only; a full analysis runs the label steps in AnalyseTraced.
  options.DeferLabels = true;
  const bool traced = RunSelectedMethod(*s, options);
  Step();
  if (AppSettings().DragPreview) {
    // A drag shows the outlines only; the rest follows on release, and the labels when
    // something reads them.
    if (!traced) Trace(*s, options);
    Publish(*s, PublishDisplay);
  } else if (traced) {
    // Reported as Analyse reports itself.
    const AnalysisReport analysis;
    AnalyseTraced(*s, options);
  } else {
    Analyse(*s);
  }
  s->CurrentSegment = 0;
  // The code panel's per-segment edits must show the new current segment, or the next
  // keystroke writes the old one's text into it.
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

// Classes -> contours -> features -> topology -> selection -> code -> display.
void Analyse(Segmenter& s) {
  const AnalysisReport report;
  AnalysisOptions options = CurrentAnalysisOptions();
  options.DeferLabels = true;  // AnalyseTraced runs them
  Trace(s, options);
  AnalyseTraced(s, options);
}
