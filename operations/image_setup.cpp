#include "operations/image_setup.h"

#include "model/settings.h"
#include "model/shell.h"
#include "operations/pipeline.h"
#include "segment/channels.h"

void AttachImage(Segmenter& s) {
  ResetForNewImage(s);
  StampNewSegmentation(s);
  // The projection is measured first so that, for Threshold and Binarize, the range the
  // trackbar cuts is the decision plane's own, as after every later BuildChannels; measured
  // last, its (B + G + R)·√(1/3) would leave the upper part of the trackbar with one segment.
  ComputeProjection(s);
  BuildChannels(s, CurrentAnalysisOptions());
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
