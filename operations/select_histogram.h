// The Select panel's histogram: how the values one criterion tests spread over the segments
// of the current document, where its threshold cuts them, and which side it keeps. The panel
// shows the criterion the user touched last (a checkbox, a radio, a Set button, a box); the
// window only draws what this returns.
#pragma once

#include <cstddef>
#include <string>

#include "analysis/histogram.h"

inline constexpr std::size_t SelectHistogramBins = 32;

struct CriterionHistogram {
  int Criterion = 0;
  std::string ValueName;  // what the axis measures: "Area", "Depth", "Value" ...
  Histogram Bins;         // no bins without a document, segments or finite values
  double Threshold = 0;   // the criterion's threshold; for Tresh the segmentation's level
  double LineFraction = 0;  // where the threshold lies along the axis, 0 .. 1
  bool Over = false;      // the kept side is the right one (else the left)
  bool Enabled = false;   // the criterion takes part in the selection
};

// Every criterion but Border, which tests no value.
bool HasHistogram(int criterion);
// The histogram of criterion c on the current document, with the settings as they stand.
CriterionHistogram SelectPanelHistogram(int criterion);
// What hovering bin k shows: its range and its count ("12.5 <= Area < 25: 7 segments";
// "Depth 2: 1 segment" for whole numbers).
std::string HistogramBinText(const CriterionHistogram& h, std::size_t k);
