// The tracing driver: class map in, segments with contours, labels and parents out.
#include "segment/trace.h"

#include "base/release_storage.h"

void TraceSegmentation(Segmenter& s, const AnalysisOptions& options) {
  // An image without pixels has no segments; every step below assumes pixel 0 exists.
  if (s.Width == 0 || s.Height == 0) {
    s.SegmentCount = 0;
    s.InnerContourCount = 0;
    s.ContourCapacity = 0;
    ReleaseStorage(s.CrackGrid);
    ReleaseStorage(s.CrackBlocks);
    s.OuterContourStart = {0};
    s.InnerContourStart = {0};
    s.BoundaryPixelStart = {0};
    s.SegmentPixelStart = {0};
    s.SegmentArea = {};
    s.SegmentPixels = {};
    s.ParentSegment = {};
    s.InnerContourSegment = {};
    s.ChildCount = {};
    s.LabelsPending = false;
    return;
  }
  BuildCrackGrid(s, options);
  TraceCrackGrid(s, options.DeferLabels, options.Threads);
}

void TraceThresholdPlane(Segmenter& s, float level, const AnalysisOptions& options) {
  if (s.Width == 0 || s.Height == 0 || s.DecisionPlane.size() != s.PixelCount) {
    TraceSegmentation(s, options);
    return;
  }
  BuildThresholdCrackGrid(s, level, options.Threads, options.KeepDecisionSteps);
  TraceCrackGrid(s, options.DeferLabels, options.Threads);
}

void TraceCrackGrid(Segmenter& s, bool deferLabels, int threads) {
  TraceContours(s, threads);
  s.LabelsPending = true;
  s.PendingLabelThreads = threads;
  if (deferLabels) return;
  // The grid is this step's own scratch; only a drag keeps it for its next step.
  ReleaseStorage(s.CrackGrid);
  ReleaseStorage(s.CrackBlocks);
  EnsureLabels(s);
}

void EnsureLabels(Segmenter& s) {
  if (!s.LabelsPending) return;
  s.LabelsPending = false;
  // Contours left from an image of another size must not place labels.
  if (s.PixelCount == 0 || s.BoundaryPixelStart.size() != std::size_t{s.SegmentCount} + 1 ||
      s.SegmentArea.size() != s.SegmentCount || s.InnerContourStart.size() != std::size_t{s.InnerContourCount} + 1 ||
      std::size_t{s.BoundaryPixelStart.back()} > s.BoundaryPixels.size())
    return;
  const int threads = s.PendingLabelThreads;
  LabelledPixels labelled;
  LabelBoundaryPixels(s, labelled, threads);
  ResolveHoles(s, labelled);
  FillAndGroupPixels(s, labelled, threads);
}

bool SegmentAreaAbove(Segmenter& s, std::uint32_t seg, std::uint32_t limit) {
  if (!s.LabelsPending) return s.SegmentArea[seg] > limit;
  // Holes only take area off; every pixel of the outer boundary list is the segment's, and
  // one pixel appears there at most once per side.
  if (s.SegmentArea[seg] <= limit) return false;
  if ((std::uint64_t{s.BoundaryPixelStart[seg + 1]} - s.BoundaryPixelStart[seg]) > 4 * std::uint64_t{limit})
    return true;
  EnsureLabels(s);
  return s.SegmentArea[seg] > limit;
}
