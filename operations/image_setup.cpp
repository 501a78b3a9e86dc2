#include "operations/image_setup.h"

#include "model/settings.h"
#include "model/shell.h"
#include "operations/pipeline.h"
#include "segment/channels.h"

void AttachImage(Segmenter& s) {
  ResetForNewImage(s);
  StampNewSegmentation(s);
  // The projection comes first so that, for Threshold and Binarize, the range the trackbar
  // cuts is the decision plane's own, as after every later BuildChannels; measured last, its
  // (B + G + R)·√(1/3) would leave the upper part of the trackbar with one segment. Where the
  // plane brings its own range, measuring the projection's would be a wasted pass (a third
  // of every Rotate-drag step).
  const AnalysisOptions options = CurrentAnalysisOptions();
  if (BuildsDecisionRange(options))
    ResetProjectionWeights(s);
  else
    ComputeProjection(s);
  BuildChannels(s, options);
  OpenToolPanels();
}

void Retrace(Segmenter& s) {
  ResetForRetrace(s);
  RunSegmentation();
}

void ResetUnits(Segmenter& s) {
  s.UnitLength = 1;
  s.UnitName.clear();
  RebuildUnitFactors(s);
}
