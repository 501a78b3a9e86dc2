#include "operations/connect_commands.h"

#include "analysis/connect.h"
#include "document/memory_check.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/code_output.h"
#include "operations/history.h"
#include "operations/memory_guard.h"
#include "operations/mouse_modes.h"
#include "operations/pipeline.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "segment/trace.h"

namespace {

// The first pixel of a segment, or PixelCount when there is no such segment.
std::uint32_t FirstPixel(const Segmenter& s, std::uint32_t segment) {
  if (segment >= s.SegmentCount || s.SegmentPixelStart.size() != std::size_t{s.SegmentCount} + 1) return s.PixelCount;
  const std::uint32_t at = s.SegmentPixelStart[segment];
  return at < s.SegmentPixelStart[segment + 1] ? s.SegmentPixels[at] : s.PixelCount;
}

// The options of the analysis after a join. Edge Dif traces its cracks from the colour
// differences, which would undo a join written into the labels; while one joins, the tracing
// follows the labels.
AnalysisOptions JoinOptions(const AnalysisOptions& given) {
  AnalysisOptions options = given;
  options.TraceLabels = options.SegmentMethod == MethodEdgeDif;
  return options;
}
AnalysisOptions JoinOptions() { return JoinOptions(CurrentAnalysisOptions()); }

}  // namespace

void Connect() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  const ConnectModeKind mode = AppSettings().ConnectMode;
  const RecordedStep step(s, ConnectEditStep(mode));
  Connect(*s, mode);
}

void Connect(Segmenter& s, ConnectModeKind mode) { Connect(s, mode, CurrentAnalysisOptions()); }

void Connect(Segmenter& s, ConnectModeKind mode, const AnalysisOptions& given) {
  if (s.SegmentCount == 0) return;
  RequireMemory(s, ConnectBytesPerPixel, "connect its segments");
  // The joining rewrites the labels before the analysis runs again.
  const SegmentationRebuild rebuild(s);
  EnsureLabels(s);
  const std::uint32_t current = FirstPixel(s, s.CurrentSegment);
  const AnalysisOptions options = JoinOptions(given);
  JoinSegments(s, mode, options.DistanceMeasure);
  Analyse(s, options);
  const std::uint32_t follow = LabelAt(s, current);
  if (follow < s.SegmentCount && follow != s.CurrentSegment) {
    s.CurrentSegment = follow;
    Publish(s, PublishCurrentSegment, options);
  } else if (s.CurrentSegment >= s.SegmentCount) {
    s.CurrentSegment = 0;
    Publish(s, PublishCurrentSegment, options);
  }
}

void ConnectPanelButton(ConnectModeKind mode) {
  AppSettings().ConnectMode = mode;
  Connect();
}

void MergeSegments(Segmenter& s, const std::vector<std::uint32_t>& list, bool absorbEnclosed) {
  if (list.empty() || s.SegmentCount == 0) return;
  EnsureLabels(s);
  const std::uint32_t p0 = FirstPixel(s, list.front());
  if (p0 >= s.PixelCount) return;
  RequireMemory(s, MergeBytesPerPixel(absorbEnclosed), "merge its segments");
  const SegmentationRebuild rebuild(s);
  if (!RelabelOntoFirst(s, list)) return;
  // The analysis of the merged segments and the selection of the merged one are one change:
  // one generation of the code.
  const CodeHold hold;
  const AnalysisOptions options = JoinOptions();
  if (absorbEnclosed) {
    TraceAndRelate(s, options);
    AbsorbChildren(s, s.LabelMap[p0]);
  }
  Analyse(s, options);
  s.CurrentSegment = s.LabelMap[p0];
  SelectSegment(s, s.CurrentSegment);
  Publish(s, PublishSelection | PublishCurrentSegment);
}
