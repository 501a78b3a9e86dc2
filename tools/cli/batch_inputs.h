// What `tilvax-cli batch` runs: the input list made from files, folders and @LIST files, this
// shard's part of it, and each image's options with its output file patterns filled in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/segment_options.h"

// One image of the run: its place in the whole input list and its options, every output file
// a path under the run's folder.
struct BatchImage {
  std::size_t Index = 0;
  SegmentOptions Options;
  std::vector<std::string> Outputs;  // every file the image's outputs are written to
};

// The input list: each file as given, each folder's images (by their endings, hidden names
// left out; its folders' too with `recursive`) sorted by path, each line of an @LIST file as
// an input of its own. After a message: 2 when a list or a folder cannot be read, 1 when a
// path comes twice; else 0.
int GatherInputs(const BatchChoices& batch, std::vector<std::string>& paths);

// "{stem}" (the file name without its last ending), "{name}" (the file name) and "{index}"
// (the place in the input list, from 0) of one input filled into a pattern; nothing when the
// pattern holds another {...}.
std::optional<std::string> FillPattern(const std::string& pattern, const std::string& input, std::size_t index);
// True when `relative` stays inside the folder it is taken from: not absolute, no "..".
bool StaysInside(const std::string& relative);

// Every image's options with the output patterns of `o` filled in and placed under
// o.Batch.OutDir. False, after a message, when a pattern is unknown or leaves the folder, or
// when two outputs (of one image or of two) or an output and a table would be the same file;
// `tables` are the names of the run's tables inside the folder.
bool PlanImages(const SegmentOptions& o, const std::vector<std::string>& paths, const std::vector<std::string>& tables,
                std::vector<BatchImage>& plan);
// The images of shard K of N: every N-th from the K-th.
std::vector<BatchImage> ShardOf(std::vector<BatchImage> plan, unsigned index, unsigned count);
