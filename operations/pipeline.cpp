#include "operations/pipeline.h"

#include <atomic>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "base/release_storage.h"
#include "display/render.h"
#include "document/tilvax_doc.h"
#include "model/shell.h"
#include "operations/memory_guard.h"
#include "operations/output_release.h"
#include "operations/publish.h"
#include "operations/selection_operations.h"
#include "operations/session.h"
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

// The steps after which an analysis gives storage back.
enum class After { Grid, Trace, BorderMarks, Features, Display, Topology };

// What each purpose frees after each step of a full analysis: the one table of releases.
void ReleaseAfter(After step, AnalysisPurpose purpose, Segmenter& s) {
  const bool outputs = purpose == AnalysisPurpose::OutputsOnly;
  switch (step) {
    case After::Grid:
      // Threshold's walk reads only the grid, and its contour lists are at their largest
      // then: an analysis for outputs gives the planes back before it.
      if (outputs) ReleasePlanes(s);
      break;
    case After::Trace:
      // Nothing after the tracing reads the planes of an analysis for outputs: a method other
      // than Threshold would only paint segment values into one, which no output reads.
      if (outputs) ReleasePlanes(s);
      // What the tracing reserved goes back before its label steps, so the label arrays and
      // the per-segment tables never sit beside the untrimmed lists. The crack grid is kept
      // only from one drag step to the next.
      TrimTraceLists(s);
      ReleaseStorage(s.CrackGrid);
      ReleaseStorage(s.CrackBlocks);
      ForgetDecisionSteps(s);
      break;
    case After::BorderMarks:
      // The features, the selection and the display read the pixel groups, not the label map;
      // it is made again from the contours for the neighbour table once the display is drawn.
      // The boundary list was read by the label steps; the display paints the same pixels
      // from the outer contours, so it goes before the feature records are made beside it.
      if (outputs) {
        ReleaseStorage(s.LabelMap);
        ReleaseStorage(s.BoundaryPixels);
        ReleaseStorage(s.BoundaryPixelStart);
      }
      break;
    case After::Features:
      // Only the label steps and the features read the areas and the child counts.
      ReleaseStorage(s.SegmentArea);
      ReleaseStorage(s.ChildCount);
      break;
    case After::Display:
      // The display read the pixel groups for the last time and only the selection read the
      // segment values; no output reads either, and the label map and the neighbour table are
      // still to be made beside the features.
      if (outputs) {
        ReleaseStorage(s.SegmentPixels);
        ReleaseStorage(s.SegmentPixelStart);
        ReleaseStorage(s.SegmentValue);
      }
      break;
    case After::Topology:
      // Left from an earlier segmentation: this analysis chose no nearest neighbours.
      if (outputs) {
        ReleaseStorage(s.NeighbourDistance);
        ReleaseStorage(s.NearestEntry);
        ReleaseStorage(s.EntryMark);
      }
      break;
  }
}

// Threshold's crack grid straight from the plane at `level`, then its walk.
void TracePlane(Segmenter& s, float level, const AnalysisOptions& options, AnalysisPurpose purpose) {
  // An image without pixels takes the tracing's own way to no segments.
  if (s.PixelCount == 0) return TraceThresholdPlane(s, level, options);
  BuildThresholdCrackGrid(s, level, options.Threads, options.KeepDecisionSteps);
  ReleaseAfter(After::Grid, purpose, s);
  TraceCrackGrid(s, options.DeferLabels, options.Threads);
}

// Image -> planes -> classes: the chosen method leaves one class number per pixel in
// LabelMap. Threshold's classes are a plain comparison with the plane, so it builds the crack
// grid straight from the plane and traces it (true): no class map is written.
bool PlanesToClasses(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose) {
  switch (options.SegmentMethod) {
    case MethodLabel:
      BuildChannels(s, options);
      LabelByColour(s);
      break;
    case MethodThreshold:
      if (s.DecisionPlane.empty()) BuildChannels(s, options);
      if (s.DecisionPlane.size() == s.PixelCount) {
        TracePlane(s, ThresholdLevel(s, options.ThresholdFraction), options, purpose);
        StampNewSegmentation(s);
        return true;
      }
      ThresholdLabels(s, options.ThresholdFraction);
      break;
    case MethodWatershed:
      BuildChannels(s, options);
      WatershedSegment(s, options);
      break;
    case MethodBinarize:
      // With Pixels off the plane is kept from the last segmentation, but a new camera frame
      // released it: binarize the frame's own values rather than leave one segment.
      if (options.PixelsMode || s.DecisionPlane.size() != s.PixelCount) BuildChannels(s, options);
      // Without Pixels, binarizes whole segments of the segmentation before.
      EnsureLabels(s);
      BinarizeLabels(s, options.PixelsMode);
      break;
    case MethodEdgeDif:
      // Edge Dif builds its cracks while tracing, from the planes as they are; a camera frame
      // released them, and without planes every edge difference would be 0.
      if (s.Channel[0].size() != s.PixelCount) BuildChannels(s, options);
      break;
    case MethodGroup:
      // Groups whole segments of the segmentation before.
      EnsureLabels(s);
      GroupLabels(s, options.ColourGroupMeans);
      break;
    default:
      break;
  }
  return false;
}

// Tracing renumbers the segments: whatever was remembered by number belongs to the old ones.
void Trace(Segmenter& s, const AnalysisOptions& options) {
  TraceSegmentation(s, options);
  StampNewSegmentation(s);
}

// Features, shape factors and the segment values.
void MeasureSegments(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose) {
  ComputeFeaturesAndShapes(s, options);
  ReleaseAfter(After::Features, purpose, s);
  ComputeSegmentValues(s, options);
}

// Who touches and encloses whom; the nearest neighbours only where joining may follow.
void RelateSegments(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose) {
  // For outputs the table is made last, beside the feature records and the label map; the
  // build that walks the contours twice needs no lists besides the table itself.
  if (purpose == AnalysisPurpose::OutputsOnly)
    BuildNeighbourTableInTwoWalks(s, options.Threads);
  else
    BuildNeighbourTable(s);
  PropagateParents(s);
  if (purpose != AnalysisPurpose::OutputsOnly) FindNearestNeighbours(s, options.DistanceMeasure);
  ReleaseAfter(After::Topology, purpose, s);
}

// Everything after tracing. The border marks need the label map; an analysis for outputs
// gives it back with the boundary list before the features, and relates the segments only
// after the display has drawn the pixel groups for the last time and they are given back,
// from a label map made again from the contours: the label map, the pixel groups and the
// boundary list never sit beside the features together.
void AnalyseTraced(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose) {
  const bool outputs = purpose == AnalysisPurpose::OutputsOnly;
  Step();
  ReleaseAfter(After::Trace, purpose, s);
  EnsureLabels(s);
  MarkBorderSegments(s);
  ReleaseAfter(After::BorderMarks, purpose, s);
  MeasureSegments(s, options, purpose);
  Step();
  if (!outputs) {
    const bool segmentValuesShown = options.SegmentMethod != MethodThreshold || options.TraceLabels;
    if (segmentValuesShown && !options.PixelsMode) PaintSegmentValues(s);
    RelateSegments(s, options, purpose);
    Step();
  }
  SelectByCriteria(s, options);
  Step();
  s.Analysed = {options.SegmentMethod, options.TraceLabels, options.ThresholdFraction};
  if (purpose != AnalysisPurpose::Restore) Publish(s, PublishSegments, options);
  if (outputs) {
    ReleaseAfter(After::Display, purpose, s);
    LabelsFromContours(s, options.Threads);
    RelateSegments(s, options, purpose);
  }
}

// A drag step's outlines, drawn from the contours; a style that fills the insides reads the
// labels, which are finished for it.
void PublishPreview(Segmenter& s, const AnalysisOptions& options) {
  AnalysisOptions preview = options;
  preview.Render.Preview = true;
  if (PreviewReadsLabels(preview.Render)) EnsureLabels(s);
  Publish(s, PublishDisplay, preview);
}

// Contours -> a preview, or the full analysis.
void AnalyseAfterTracing(Segmenter& s, const AnalysisOptions& options, AnalysisPurpose purpose) {
  if (purpose == AnalysisPurpose::DragPreview) {
    // A drag shows the outlines only; the rest follows on release, and the labels when
    // something reads them.
    PublishPreview(s, options);
    return;
  }
  const AnalysisReport analysis;
  AnalyseTraced(s, options, purpose);
}

// What every segmentation ends with: the code panel's per-segment edits must show the new
// current segment, or the next keystroke writes the old one's text into it.
void EndSegmentation(Segmenter& s, const AnalysisOptions& options) {
  s.CurrentSegment = 0;
  if (options.PanelsFollow) RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

// A drag draws contours only; a full analysis runs the label steps after tracing. Only a drag
// step is followed by another grid of the same plane, which the decision steps speed up.
AnalysisOptions TracingOptions(const AnalysisOptions& options, AnalysisPurpose purpose) {
  AnalysisOptions tracing = options;
  tracing.DeferLabels = true;
  tracing.KeepDecisionSteps = purpose == AnalysisPurpose::DragPreview;
  return tracing;
}

}  // namespace

void StampNewSegmentation(Segmenter& s) {
  static std::atomic<std::uint64_t> lastSerial{0};
  s.PreviousSegmentationSerial = s.SegmentationSerial;
  s.SegmentationSerial = ++lastSerial;
}

namespace {

// A segmentation: the method's classes (or those given in LabelMap), then tracing and the rest.
void Segment(CTilvaxDoc& doc, const AnalysisOptions& given, AnalysisPurpose purpose, bool classesGiven) {
  Segmenter& s = doc.Seg;
  RequireSegmentationMemory(s, given.SegmentMethod, purpose == AnalysisPurpose::OutputsOnly);
  const SegmentationRebuild rebuild(s);
  // Threshold traces straight from its plane and writes no classes; the label steps size the
  // map when they fill it, so a fresh image's map never sits unused beside the tracer's lists.
  const bool fromPlane = !classesGiven && given.SegmentMethod == MethodThreshold;
  if (!fromPlane && s.LabelMap.size() != s.PixelCount) s.LabelMap.assign(s.PixelCount, 0);
  // Without colour groups Group has nothing to assign, so it stops before any tracing.
  if (!classesGiven && given.SegmentMethod == MethodGroup && given.ColourGroupMeans.empty()) return;
  const AnalysisReport report;
  const AnalysisOptions options = TracingOptions(given, purpose);
  const bool traced = !classesGiven && PlanesToClasses(s, options, purpose);
  Step();
  if (!traced && purpose == AnalysisPurpose::DragPreview) Trace(s, options);
  if (traced || purpose == AnalysisPurpose::DragPreview)
    AnalyseAfterTracing(s, options, purpose);
  else
    Analyse(s, given, purpose);
  EndSegmentation(s, given);
}

}  // namespace

void RunSegmentation(CTilvaxDoc& doc, const AnalysisOptions& options, AnalysisPurpose purpose) {
  Segment(doc, options, purpose, false);
}

void SegmentGivenClasses(CTilvaxDoc& doc, const AnalysisOptions& options, AnalysisPurpose purpose) {
  AnalysisOptions fromLabels = options;
  fromLabels.TraceLabels = true;
  Segment(doc, fromLabels, purpose, true);
}

void Analyse(Segmenter& s, const AnalysisOptions& given, AnalysisPurpose purpose) {
  const SegmentationRebuild rebuild(s);
  const AnalysisReport report;
  const AnalysisOptions options = TracingOptions(given, purpose);
  Trace(s, options);
  if (purpose == AnalysisPurpose::DragPreview)
    PublishPreview(s, options);
  else
    AnalyseTraced(s, options, purpose);
}

void TraceAndRelate(Segmenter& s, const AnalysisOptions& options) {
  Trace(s, options);
  MarkBorderSegments(s);
  BuildNeighbourTable(s);
  PropagateParents(s);
}

void SegmentCurrentDocument() {
  if (!CurrentDocument) return;
  const AnalysisPurpose purpose =
      AppSettings().DragPreview ? AnalysisPurpose::DragPreview : AnalysisPurpose::Interactive;
  RunSegmentation(*CurrentDocument, CurrentAnalysisOptions(), purpose);
}
