// The tab-separated statistics file of the selected segments, named as the image file
// with ".txt" appended. Rewritten with the Inspect panel's "Output File" option on.
#pragma once

#include "model/segmenter.h"

// Writes the report of s's selected segments; does nothing while none is selected.
// Not built yet: the version linked now (statistics_report_placeholder.cpp) writes nothing.
void WriteStatisticsReport(Segmenter& s);
