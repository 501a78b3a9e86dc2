// The options `tilvax-cli batch` takes besides every option of `segment`.
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/cli/option_text.h"
#include "tools/cli/segment_options.h"

namespace {

// The most jobs --jobs takes; the default is the cores, at most DefaultJobsLimit.
constexpr unsigned JobsLimit = 256;
// The largest N of --shard; K can therefore be at most one less.
constexpr unsigned ShardLimit = 1000000;

// Returns true so that the Parse of a flag, which cannot fail, is a single expression.
bool SetFlag(bool& flag) {
  flag = true;
  return true;
}

// "K/N" with 0 <= K < N.
bool ParseShard(std::string_view text, BatchChoices& batch) {
  // "0/1" is the whole run and "2/3" the last of three shards, while "3/3" is refused because K
  // counts from 0. `batch` is written only once both numbers have passed, so a refused text leaves
  // the earlier choice in place.
  const std::vector<std::string_view> parts = SplitList(text, '/');
  if (parts.size() != 2) return false;
  const std::optional<unsigned> index = ReadNumber(parts[0], 0u, ShardLimit - 1);
  const std::optional<unsigned> count = ReadNumber(parts[1], 1u, ShardLimit);
  if (!index || !count || *index >= *count) return false;
  batch.ShardIndex = *index;
  batch.ShardCount = *count;
  return true;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it stay
// good. The parser and the usage text both read it, which means an option added here reaches both.
// Each Parse stores its value in o.Batch and returns whether the value is accepted.
const std::vector<SegmentOptionRule>& BatchOptionRules() {
  static const std::vector<SegmentOptionRule> rules = {
      {.Name = "--out", .Value = "DIR", .Meaning = "a folder",
       .Help = "where features.csv, summary.csv and every output file go (made when missing)",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // An empty folder name is refused because ParseBatchOptions reads an empty OutDir as
             // the option not being given.
             o.Batch.OutDir = v;
             return !v.empty();
           }},
      {.Name = "--jobs", .Value = "N", .Meaning = "a whole number from 1 to " + std::to_string(JobsLimit),
       .Help = "images analysed at once", .Default = "cores, at most 16",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // A number that is refused leaves Jobs without a value, and that is also what makes
             // Parse fail.
             o.Batch.Jobs = ReadNumber(v, 1u, JobsLimit);
             return o.Batch.Jobs.has_value();
           }},
      {.Name = "--shard", .Value = "K/N", .Meaning = "K/N, whole numbers with 0 <= K < N",
       .Help = "only every N-th image from the K-th (from 0); tables features.K-of-N.csv, summary.K-of-N.csv",
       .Parse = [](SegmentOptions& o, std::string_view v) { return ParseShard(v, o.Batch); }},
      {.Name = "--merge-shards", .Value = "DIR", .Meaning = "a folder",
       .Help = "join the shards' tables in DIR into features.csv and summary.csv, in input order",
       .Parse =
           [](SegmentOptions& o, std::string_view v) {
             // A folder name that is not empty is what switches ParseBatchOptions to the merge
             // form, so an empty one cannot be let through.
             o.Batch.MergeShardsDir = v;
             return !v.empty();
           }},
      {.Name = "--resume", .Help = "skip each image whose summary row says ok and whose outputs exist",
       .Parse = [](SegmentOptions& o, std::string_view) { return SetFlag(o.Batch.Resume); }},
      {.Name = "--recursive", .Help = "take the images in the folders' folders too",
       .Parse = [](SegmentOptions& o, std::string_view) { return SetFlag(o.Batch.Recursive); }},
      {.Name = "--selected-only", .Help = "features.csv holds the selected segments only",
       .Parse = [](SegmentOptions& o, std::string_view) { return SetFlag(o.Batch.SelectedOnly); }},
      {.Name = "--quiet", .Help = "no progress on standard error (failures are still named)",
       .Parse = [](SegmentOptions& o, std::string_view) { return SetFlag(o.Batch.Quiet); }},
  };
  return rules;
}

// Only the batch rules are listed in full; for the segment options the text points to the other
// command, although both tables are accepted when parsing.
std::string BatchUsage() {
  return OptionUsage("usage: tilvax-cli batch INPUT... --out DIR [options] [segment options]\n"
                     "       tilvax-cli batch --merge-shards DIR\n"
                     "INPUT is an image file, a folder (its images, sorted by path) or @LIST (a file of paths, one a "
                     "line);\nthe output file options of segment take patterns with {stem}, {name} and {index}, "
                     "written under DIR\n",
                     BatchOptionRules()) +
         "every option of segment applies to every image (tilvax-cli segment lists them)\n"
         "exit status: 0 every image ok, 1 usage error, 2 tables not written, 3 some images failed, 130 interrupted\n";
}

// Works in three steps: the words are read into `options`, the merge form is settled, and only
// then are the needs of a normal run checked. `options` may be partly filled when this returns
// false.
bool ParseBatchOptions(const std::vector<std::string>& args, SegmentOptions& options) {
  // The rules of both commands are given, batch's first, and the lambda collects the inputs in the
  // order they were typed, which GatherInputs later keeps.
  const OptionWords words{"batch",
                          {&BatchOptionRules(), &SegmentOptionRules()},
                          [&options](const std::string& arg) {
                            options.Batch.Inputs.push_back(arg);
                            return true;
                          },
                          BatchUsage};
  if (!ParseOptionWords(args, words, options)) return false;
  const BatchChoices& b = options.Batch;
  // Tested before the check for inputs and --out, since a merge has neither and would otherwise
  // end in the usage text. It also returns without CheckSegmentOptions, as no image is segmented.
  if (!b.MergeShardsDir.empty()) {
    // "--merge-shards DIR" or "--merge-shards=DIR" and nothing else.
    if (b.Inputs.empty() && args.size() <= 2 && b.OutDir.empty()) return true;
    std::fputs("batch: --merge-shards DIR takes nothing else\n", stderr);
    return false;
  }
  // A normal run needs at least one input and an output folder, because every output path is made
  // under that folder.
  if (b.Inputs.empty() || b.OutDir.empty()) {
    std::fputs(BatchUsage().c_str(), stderr);
    return false;
  }
  // The segment options are checked last, when all words have been read, so the order in which
  // they were typed does not matter here.
  return CheckSegmentOptions(options, "batch");
}
