/*
 * Turns the inputs of a batch run into a plan of images with their output paths. GatherInputs
 * expands files, folders and lists into one flat list of paths, and PlanImages gives each path its
 * own copy of the segment options with the output patterns filled in. A path's place in that list
 * becomes the image's Index, so the list has to be complete and in its final order before
 * planning. ShardOf then takes one shard's share of the finished plan. Nothing here creates or
 * writes a file; problems are reported on standard error and through the return value.
 */
#include "tools/cli/batch_inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "document/image_decoder.h"

namespace fs = std::filesystem;

namespace {

// The ending is compared in lower case and without its dot, so "PHOTO.JPG" is looked up as "jpg".
// A name with no ending, or with a bare dot at its end, is no image.
bool IsImageName(const fs::path& path) {
  static const std::vector<std::string> endings = ReadableFileEndings();
  std::string ending = path.extension().string();
  if (ending.size() < 2) return false;
  ending.erase(0, 1);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for bytes outside ASCII.
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return std::find(endings.begin(), endings.end(), ending) != endings.end();
}

// The same file or folder, however it is named.
bool SamePlace(const fs::path& a, const fs::path& b) {
  // A path that does not exist, such as an output folder not made yet, sets the error and compares
  // as different.
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// The images of a folder, sorted by path, the run's own output folder left out (a second run
// must not take the first one's renders for photographs); false when it cannot be read.
bool FolderImages(const std::string& folder, const BatchChoices& batch, std::vector<std::string>& out) {
  std::vector<std::string> found;
  std::error_code error;
  const bool recursive = batch.Recursive;
  // The lambda has an error code of its own, so a file whose status cannot be read is passed over
  // without ending the walk.
  const auto take = [&found](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    std::error_code e;
    if (!name.starts_with(".") && entry.is_regular_file(e) && IsImageName(entry.path())) found.push_back(entry.path().string());
  };
  if (recursive) {
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
    for (; !error && it != end; it.increment(error)) {
      // Hidden folders are passed over like hidden files.
      if (it->path().filename().string().starts_with(".") || SamePlace(it->path(), batch.OutDir)) {
        // Without this call the iterator would still descend into the folder that was just passed
        // over.
        if (it->is_directory(error)) it.disable_recursion_pending();
        continue;
      }
      take(*it);
    }
  } else {
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) take(*it);
  }
  // The paths found so far are dropped on an error; `out` is only added to after a full walk.
  if (error) {
    std::fprintf(stderr, "batch: cannot read the folder %s: %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  // Directory iteration has no fixed order. Sorting gives the same Index and the same shard to an
  // image on every run over the same files.
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

bool AddInput(const std::string& input, const BatchChoices& batch, std::vector<std::string>& out) {
  std::error_code error;
  if (fs::is_directory(input, error)) return FolderImages(input, batch, out);
  // Anything else, a missing file included, is an image; one that cannot be read gets its row.
  out.push_back(input);
  return true;
}

bool AddList(const std::string& list, const BatchChoices& batch, std::vector<std::string>& out) {
  // Binary mode leaves line ends as they are, so the '\r' of a CRLF file is taken off by hand
  // below. Empty lines are skipped, and a line starting with '@' is an ordinary path, since lists
  // do not nest.
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "batch: cannot read the list %s\n", list.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !AddInput(line, batch, out)) return false;
  }
  // getline stops in the same way at the end of the file and on a read error; bad() tells the two
  // apart.
  if (in.bad()) {
    std::fprintf(stderr, "batch: cannot read the list %s\n", list.c_str());
    return false;
  }
  return true;
}

// The output options of `segment` whose values are file names.
std::vector<std::pair<const char*, std::string*>> OutputFields(SegmentOptions& o) {
  // The pointers lead into `o` itself, so a caller can rewrite the options through them. They hold
  // only while `o` stays where it is and its GroupSteps is not resized.
  std::vector<std::pair<const char*, std::string*>> fields = {
      {"--features", &o.FeaturesPath}, {"--labels", &o.LabelsPath},         {"--topology", &o.TopologyPath},
      {"--render", &o.RenderPath},     {"--labels-image", &o.LabelsImagePath}, {"--geojson", &o.GeoJsonPath},
      {"--html", &o.HtmlPath},         {"--svg", &o.SvgPath},               {"--report", &o.ReportPath},
      {"--write-image", &o.WriteImagePath}};
  for (GroupStep& step : o.GroupSteps)
    if (step.Action == GroupStep::Save) fields.emplace_back("--save-groups", &step.Path);
  return fields;
}

}  // namespace

int GatherInputs(const BatchChoices& batch, std::vector<std::string>& paths) {
  paths.clear();
  for (const std::string& input : batch.Inputs) {
    // A lone "@" is too short to name a list and is taken as a file name.
    const bool ok = input.size() > 1 && input[0] == '@' ? AddList(input.substr(1), batch, paths)
                                                        : AddInput(input, batch, paths);
    if (!ok) return 2;
  }
  // Paths are compared by their normalized text, so "a.png" and "./a.png" count as one; the file
  // system is not asked, and links are not followed.
  std::set<std::string> seen;
  for (const std::string& path : paths)
    if (!seen.insert(fs::path(path).lexically_normal().string()).second) {
      std::fprintf(stderr, "batch: %s is in the input list twice\n", path.c_str());
      return 1;
    }
  return 0;
}

// One pass from left to right: "{index}-{stem}.svg" with "shots/a.b.png" and index 3 gives
// "3-a.b.svg". Inserted text is not scanned again, so braces in a file name stay as they are. A
// '}' without a '{' before it is copied, while a '{' that is never closed gives nothing.
std::optional<std::string> FillPattern(const std::string& pattern, const std::string& input, std::size_t index) {
  const fs::path file = fs::path(input).filename();
  const std::map<std::string, std::string> fields = {
      {"stem", file.stem().string()}, {"name", file.string()}, {"index", std::to_string(index)}};
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern[at] != '{') {
      out += pattern[at++];
      continue;
    }
    const std::size_t close = pattern.find('}', at);
    if (close == std::string::npos) return std::nullopt;
    const auto field = fields.find(pattern.substr(at + 1, close - at - 1));
    if (field == fields.end()) return std::nullopt;
    out += field->second;
    at = close + 1;
  }
  return out;
}

bool StaysInside(const std::string& relative) {
  const fs::path path(relative);
  // The root name and root directory are tested separately because on Windows "C:x" and "\x" each
  // have one without being absolute.
  if (relative.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (const fs::path& part : path)
    if (part == "..") return false;
  return true;
}

bool PlanImages(const SegmentOptions& o, const std::vector<std::string>& paths, const std::vector<std::string>& tables,
                std::vector<BatchImage>& plan) {
  plan.clear();
  // Which input writes each file, by its path under the folder.
  std::map<std::string, std::string> writers;
  // An empty writer marks a table's name, which lets a clash with a table be told from a clash
  // between images.
  for (const std::string& table : tables) writers.emplace(fs::path(table).lexically_normal().string(), std::string());
  for (std::size_t index = 0; index < paths.size(); ++index) {
    BatchImage image;
    image.Index = index;
    image.Options = o;
    image.Options.ImagePath = paths[index];
    // The run's own choices are cleared in the copy, so the output folder is read from `o` below.
    image.Options.Batch = BatchChoices{};
    for (auto& [option, value] : OutputFields(image.Options)) {
      if (value->empty()) continue;
      const std::optional<std::string> filled = FillPattern(*value, paths[index], index);
      if (!filled) {
        std::fprintf(stderr, "batch: %s %s: a pattern takes {stem}, {name} and {index} only\n", option, value->c_str());
        return false;
      }
      if (!StaysInside(*filled)) {
        std::fprintf(stderr, "batch: %s %s makes %s for %s, which is not inside %s\n", option, value->c_str(),
                     filled->c_str(), paths[index].c_str(), o.Batch.OutDir.c_str());
        return false;
      }
      // Normalized, so that "a/./x.svg" and "a/x.svg" are seen as the same file.
      const std::string key = fs::path(*filled).lexically_normal().string();
      // emplace leaves an existing entry alone, so on a clash `at` still names the first writer.
      // With "{stem}.svg", the inputs a/x.png and b/x.png both come to x.svg and the second is
      // refused.
      const auto [at, fresh] = writers.emplace(key, paths[index]);
      if (!fresh) {
        if (at->second.empty())
          std::fprintf(stderr, "batch: %s %s would write %s over the run's table\n", option, value->c_str(), key.c_str());
        else if (at->second == paths[index])
          std::fprintf(stderr, "batch: two outputs of %s would both be %s\n", paths[index].c_str(), key.c_str());
        else
          std::fprintf(stderr, "batch: %s and %s would both write %s; put {index} in %s, or {stem} or {name} where "
                       "the names differ\n",
                       at->second.c_str(), paths[index].c_str(), key.c_str(), option);
        return false;
      }
      *value = (fs::path(o.Batch.OutDir) / *filled).string();
      image.Outputs.push_back(*value);
    }
    plan.push_back(std::move(image));
  }
  return true;
}

// Shard 1 of 3 over seven images takes places 1, 4 and 7 - 3 + 3 stops there, past the last place
// 6. Each image keeps its Index in the whole list. `count` must not be 0, or the loop would not
// advance.
std::vector<BatchImage> ShardOf(std::vector<BatchImage> plan, unsigned index, unsigned count) {
  std::vector<BatchImage> shard;
  for (std::size_t k = index; k < plan.size(); k += count) shard.push_back(std::move(plan[k]));
  return shard;
}
