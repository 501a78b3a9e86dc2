#include "operations/image_setup.h"

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/inspect_panel.h"
#include "operations/memory_guard.h"
#include "operations/pipeline.h"
#include "operations/set_unit_panel.h"
#include "segment/channels.h"

void AttachImage(Segmenter& s, const AnalysisOptions& options) {
  PrepareImage(s, options);
  OpenToolPanels();
  ShowNewImageReadouts(s);
}

void PrepareImage(Segmenter& s, const AnalysisOptions& options) {
  // Planes half built for the new image are no planes.
  const SegmentationRebuild rebuild(s);
  ResetForNewImage(s);
  StampNewSegmentation(s);
  // The projection comes first so that, for Threshold and Binarize, the range the trackbar
  // cuts is the decision plane's own, as after every later BuildChannels; measured last, its
  // (B + G + R)·√(1/3) would leave the upper part of the trackbar with one segment. Where the
  // plane brings its own range, measuring the projection's would be a wasted pass (a third
  // of every Rotate-drag step).
  if (BuildsDecisionRange(options))
    ResetProjectionWeights(s);
  else
    ComputeProjection(s);
  BuildChannels(s, options);
}

void Retrace(CTilvaxDoc& doc, const AnalysisOptions& options) {
  ResetForRetrace(doc.Seg);
  RunSegmentation(doc, options);
}

void ShowNewImageReadouts(const Segmenter& s) {
  if (CurrentSegmenter() != &s) return;
  ShowNewImage();
  RefreshSetUnitForNewImage();
}

void ResetUnits(Segmenter& s) {
  s.UnitLength = 1;
  s.UnitName.clear();
  RebuildUnitFactors(s);
}
