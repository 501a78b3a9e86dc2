// The tab-separated statistics report of the selected segments and the Inspect panel's
// feature lines: pure text, written out by operations/statistics_output.h.
//
// Report layout, K = the shown features in increasing order, n = the selected segments:
//   "#\t\t" then each label of K followed by "\t", then "\n";
//   only when n > 1: "\n\t\tMEANVALUES\n\t\t" and "%e\t" per mean, "\n",
//                    "\t\tVARIANCES\n\t\t" and "%e\t" per variance, "\n\n";
//   per selected segment s, in increasing order: "s\t\t" and "%e\t" per value, "\n".
// Every value and mean is multiplied by its feature's unit factor, every variance by the
// square of that factor: the variance of a length in mm is in mm^2, of an area in mm^4.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/segmenter.h"

// The report file of an image: its path with ".txt" appended.
std::string StatisticsReportPath(const std::string& imagePath);
// The whole report text. With more than one segment selected it reads SelectionMean and
// SelectionVariance, which ComputeSelectionStatistics must have brought up to date.
std::string StatisticsReportText(const Segmenter& s);
// The same text handed to `put` in consecutive blocks, for writing it without holding it.
void StatisticsReportBlocks(const Segmenter& s, const std::function<void(std::string_view)>& put);
// The number of segments the report lists.
std::uint32_t ReportedSegmentCount(const Segmenter& s);
// The Inspect list of one segment: per shown feature, its calibrated value with 3 significant
// digits, three blanks, then the 18-character label.
std::vector<std::string> FeatureListLines(const Segmenter& s, std::uint32_t segment);
