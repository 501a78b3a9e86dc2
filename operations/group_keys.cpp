/*
 * Keeps the program's one table of example groups: it grows from the current selection, can be
 * cleared, and goes to and from a file. Segments are matched against the table to find their
 * nearest group, and a whole group can then be selected. Adding and loading both install
 * ClassifySegment as the group classifier, and a changed selection is published so that its
 * followers update.
 */
#include "operations/group_keys.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analysis/group_classifier.h"
#include "analysis/selection.h"
#include "analysis/statistics.h"
#include "document/tilvax_doc.h"
#include "model/example_groups.h"
#include "model/shell.h"
#include "operations/inspect_panel.h"
#include "operations/publish.h"

namespace {

// Standard output is the file operations' log; flushed so that a pipe sees each line at once.
void Log(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

void LogItems(const char* format, std::uint32_t items) {
  // The format must hold exactly one %d, which is why the unsigned count is cast to int.
  std::printf(format, int(items));
  std::fflush(stdout);
}

std::string Groups(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " group" : " groups"); }

// The file named in full: the group file's name alone does not say which folder it is in.
std::string FullPath(const std::string& path) {
  // The error_code overload reports failure instead of throwing; the path is then shown as it was
  // given.
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// Features is checked apart from SegmentCount because it is indexed by segment and may be shorter.
bool ValidSegment(const Segmenter& s, std::uint32_t segment) {
  return segment < s.SegmentCount && segment < s.Features.size();
}

}  // namespace

// NearestGroup's signed NoGroup is turned into NoGroupNumber before the cast, so callers have a
// single unsigned value to test for. An invalid segment gives the same answer.
std::uint32_t ClassifySegment(Segmenter& s, std::uint32_t segment) {
  if (!ValidSegment(s, segment)) return NoGroupNumber;
  const std::int32_t g = NearestGroup(ExampleGroups(), s.Features[segment], s.FeatureShown);
  return g == NoGroup ? NoGroupNumber : std::uint32_t(g);
}

void AddGroup() {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  ExampleGroupTable& table = ExampleGroups();
  if (s->SelectedCount == 0) {
    ShowStatus("Select the segments of the group first");
    return;
  }
  if (table.GroupCount >= GroupCapacity) {
    ShowStatus("The table holds 20 groups already");
    return;
  }
  ComputeSelectionStatistics(*s);
  if (!AppendGroup(table, *s)) return;
  SetGroupClassifier(ClassifySegment);
  // Groups are numbered from 0, so with three in the table the newest is reported as "Group 2".
  // The text is built before the selection is dropped because it quotes SelectedCount.
  ShowStatus("Group " + std::to_string(table.GroupCount - 1) + " added from " + std::to_string(s->SelectedCount) +
             (s->SelectedCount == 1 ? " segment" : " segments"));
  SelectNoSegments(*s);
  Publish(*s, PublishSelection);
}

void ClearGroups() {
  ExampleGroupTable& table = ExampleGroups();
  // The classifier stays installed; it reads the table afresh on each call and so sees it emptied.
  table.GroupCount = 0;
  table.GroupMean = {};
  table.GroupVariance = {};
  ShowStatus("Groups cleared");
}

bool SaveGroups(const std::string& path) {
  const GroupFileWrite w = WriteGroupFile(path, ExampleGroups());
  if (!w.Opened) {
    Log("Problem opening the file\n");
    ShowStatus("Could not create " + FullPath(path) + ": " + w.Problem);
    return false;
  }
  if (!w.Written) {
    Log("Problem writing the file\n");
    ShowStatus("Could not write " + FullPath(path) + ": " + w.Problem + "; the previous file is unchanged");
    return false;
  }
  LogItems("Wrote %d items\n", w.Items);
  ShowStatus("Wrote " + Groups(ExampleGroups().GroupCount) + " to " + FullPath(path));
  return true;
}

bool LoadGroups(const std::string& path) {
  const GroupFileRead r = ReadGroupFile(path);
  // Both failures return before the table is touched, so a bad file leaves the groups as they
  // were. The log has one line for both; the status text tells them apart.
  if (!r.Opened || !r.Contents.Valid) {
    Log("File could not be opened\n");
    ShowStatus(!r.Opened ? "Could not open " + FullPath(path)
                         : FullPath(path) + " is not a group file: " + r.Contents.Problem + "; the groups are unchanged");
    return false;
  }
  ExampleGroupTable& table = ExampleGroups();
  // The arrays get their full capacity first, then the file's values overwrite the front, leaving
  // the rest at 0. The file's arrays must therefore not be longer than GroupCapacity *
  // FeatureCount.
  table.GroupMean.assign(GroupCapacity * FeatureCount, 0.0f);
  table.GroupVariance.assign(GroupCapacity * FeatureCount, 0.0f);
  std::copy(r.Contents.GroupMean.begin(), r.Contents.GroupMean.end(), table.GroupMean.begin());
  std::copy(r.Contents.GroupVariance.begin(), r.Contents.GroupVariance.end(), table.GroupVariance.begin());
  table.GroupCount = r.Contents.GroupCount;
  SetGroupClassifier(ClassifySegment);
  LogItems("Read %d items\n", r.Items);
  ShowStatus("Read " + Groups(table.GroupCount) + " from " + FullPath(path));
  return true;
}

void SelectGroup(std::uint32_t g) {
  Segmenter* s = CurrentSegmenter();
  // Nothing is published when SelectGroupMembers returns false.
  if (!s || !SelectGroupMembers(*s, ExampleGroups(), g)) return;
  Publish(*s, PublishSelection);
}

void SelectGroupOfSegment(Segmenter& s, std::uint32_t segment) {
  const std::uint32_t g = ClassifySegment(s, segment);
  if (g == NoGroupNumber || !SelectGroupMembers(s, ExampleGroups(), g)) return;
  Publish(s, PublishSelection);
}
