// The feature table, the label map and the topology of a segmentation (analysis/
// segment_tables.h) written to files by the safe writer: a file that cannot be written
// completely keeps what it held. False when the file was not written.
#pragma once

#include <string>
#include <string_view>

#include "model/segmenter.h"

// A name ending in ".csv" (any case) gets the CSV form, every other name the tab-separated one.
bool WriteFeatureTableFile(const Segmenter& s, const std::string& path, bool calibrated);
// True when `path` ends in `extension` (".csv"), letters compared without case.
bool HasExtension(const std::string& path, std::string_view extension);
bool WriteLabelMapFile(const Segmenter& s, const std::string& path);
bool WriteTopologyFile(const Segmenter& s, const std::string& path);
