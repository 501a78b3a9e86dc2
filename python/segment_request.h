// What tilvax.segment is asked, read from its keyword arguments into the analysis options,
// with the words and limits of tilvax-cli segment's options: "area:over:50" selects as
// --select area:over:50 does. A value that is not one of them throws std::invalid_argument
// with the command line's message ("fraction needs a number from 0 to 1, not 1.5").
#pragma once

#include <string>
#include <vector>

#include "model/panel_modes.h"
#include "model/settings.h"

struct SegmentWords {
  std::string Method = "threshold";
  double Fraction = 0;
  double Blur = 0;
  std::string Distance = "rgb";
  std::string ThresholdType = "intensity";
  bool Pixels = true;
  long long Passes = 1;
  std::vector<std::string> Select;
  std::vector<std::string> Connect;
  double UnitLength = 1;
  long long Threads = 0;  // 0: as tilvax-cli chooses
};

struct SegmentRequest {
  AnalysisOptions Options;
  std::vector<ConnectModeKind> Joins;  // in the order given, after the segmentation
  float UnitLength = 1;
};

SegmentRequest ReadSegmentRequest(const SegmentWords& words);
