// What the example-group keys of a view do: A adds the selection as a group, S saves the
// table, L loads it, C clears it, 1, 2, 3 select a group's members; the Info-mode middle
// click selects the clicked segment's group. The file operations keep their one line on
// standard output and show the outcome in the status bar as well.
#pragma once

#include <cstdint>
#include <string>

#include "document/group_file.h"
#include "model/segmenter.h"

// The selection's statistics of the current document become the next group; then the
// selection is cleared. Nothing without a selection or with a full table.
void AddGroup();
void ClearGroups();
// "Wrote %d items\n" on success; "Problem opening the file\n" or "Problem writing the file\n"
// on failure, which leaves an existing file as it was. False on failure.
bool SaveGroups(const std::string& path = GroupFileName);
// "Read %d items\n" on success; "File could not be opened\n" when the file cannot be opened
// or is not a group file, and the table stays exactly as it was. False on failure.
bool LoadGroups(const std::string& path = GroupFileName);
// Keys 1, 2, 3 (g = 0, 1, 2) on the current document.
void SelectGroup(std::uint32_t g);
// The middle click: the members of the clicked segment's group. A click on no segment, or
// on one that no group claims, changes nothing.
void SelectGroupOfSegment(Segmenter& s, std::uint32_t segment);
// The group "Group Nr" shows for a valid segment, or NoGroupNumber.
std::uint32_t ClassifySegment(Segmenter& s, std::uint32_t segment);
