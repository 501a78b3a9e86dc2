#include "operations/segment_table_files.h"

#include <cstdio>

#include "analysis/segment_tables.h"
#include "base/safe_write.h"

namespace {

// The blocks a table hands out, straight to the file; the safe writer catches a short write.
bool WriteBlocks(const std::string& path, const std::function<void(const TextBlocks&)>& table) {
  return WriteFileSafely(path, [&table](std::FILE* out) {
           table([out](std::string_view block) { std::fwrite(block.data(), 1, block.size(), out); });
           return true;
         }) == WriteOutcome::Written;
}

}  // namespace

bool WriteFeatureTableFile(const Segmenter& s, const std::string& path, bool calibrated) {
  return WriteBlocks(path, [&s, calibrated](const TextBlocks& put) { FeatureTableBlocks(s, calibrated, put); });
}

bool WriteLabelMapFile(const Segmenter& s, const std::string& path) {
  return WriteBlocks(path, [&s](const TextBlocks& put) { LabelMapBlocks(s, put); });
}

bool WriteTopologyFile(const Segmenter& s, const std::string& path) {
  return WriteBlocks(path, [&s](const TextBlocks& put) { TopologyBlocks(s, put); });
}
