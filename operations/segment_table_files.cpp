/*
 * Writes the feature table, the label map and the topology as text files, each streamed in blocks
 * through WriteBlocks, which reduces the outcome to true or false.
 */
#include "operations/segment_table_files.h"

#include <algorithm>
#include <cctype>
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

bool HasExtension(const std::string& path, std::string_view extension) {
  // Without this check a short name would make the subtraction below wrap round to a huge unsigned
  // offset, and substr would throw.
  if (path.size() < extension.size()) return false;
  const std::string_view end = std::string_view(path).substr(path.size() - extension.size());
  return std::equal(end.begin(), end.end(), extension.begin(), extension.end(), [](char a, char b) {
    // The casts matter because tolower is undefined for negative char values, which non-ASCII
    // bytes can be.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool WriteFeatureTableFile(const Segmenter& s, const std::string& path, bool calibrated) {
  // Both functions share one signature, so the choice fits in a single pointer.
  const auto table = HasExtension(path, ".csv") ? FeatureCsvBlocks : FeatureTableBlocks;
  return WriteBlocks(path, [&s, calibrated, table](const TextBlocks& put) { table(s, calibrated, put); });
}

bool WriteLabelMapFile(const Segmenter& s, const std::string& path) {
  return WriteBlocks(path, [&s](const TextBlocks& put) { LabelMapBlocks(s, put); });
}

bool WriteTopologyFile(const Segmenter& s, const std::string& path) {
  return WriteBlocks(path, [&s](const TextBlocks& put) { TopologyBlocks(s, put); });
}
