#include "operations/image_setup.h"

#include "model/settings.h"
#include "model/shell.h"
#include "operations/pipeline.h"
#include "segment/channels.h"

void AttachImage(Segmenter& s) {
  ResetForNewImage(s);
  StampNewSegmentation(s);
  BuildChannels(s, CurrentAnalysisOptions());
  ComputeProjection(s);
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
