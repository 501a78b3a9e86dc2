// The feature table, the label map and the topology of a segmentation (analysis/
// segment_tables.h) written to files by the safe writer: a file that cannot be written
// completely keeps what it held. False when the file was not written.
#pragma once

#include <string>

#include "model/segmenter.h"

bool WriteFeatureTableFile(const Segmenter& s, const std::string& path, bool calibrated);
bool WriteLabelMapFile(const Segmenter& s, const std::string& path);
bool WriteTopologyFile(const Segmenter& s, const std::string& path);
