// The tracing driver: class map in, segments with contours, labels and parents out.
#include "segment/trace.h"

void TraceSegmentation(Segmenter& s, const AnalysisOptions& options) {
  // An image without pixels has no segments; every step below assumes pixel 0 exists.
  if (s.Width == 0 || s.Height == 0) {
    s.SegmentCount = 0;
    s.InnerContourCount = 0;
    s.ContourCapacity = 0;
    s.CrackGrid = {};
    s.OuterContourStart = {0};
    s.InnerContourStart = {0};
    s.BoundaryPixelStart = {0};
    s.SegmentPixelStart = {0};
    s.SegmentArea = {};
    s.SegmentPixels = {};
    s.ParentSegment = {};
    s.ChildCount = {};
    return;
  }
  BuildCrackGrid(s, options);
  TraceCrackGrid(s);
}

void TraceCrackGrid(Segmenter& s) {
  TraceContours(s);
  LabelledPixels labelled;
  LabelBoundaryPixels(s, labelled);
  ResolveHoles(s, labelled);
  FillLabels(s, labelled);
  GroupPixelsBySegment(s, labelled);
}
