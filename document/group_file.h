// The example-group file: little-endian 32-bit floats, no header beyond the count.
//   offset 0            the group count G as a float (3 is stored as 3.0)
//   offset 4            G x 34 means, group 0 first
//   offset 4 + 136 G    G x 34 variances
// The file is exactly 4 + 272 G bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/example_groups.h"

inline constexpr const char* GroupFileName = "groupdata.dat";

// The file's contents for the table's first GroupCount groups.
std::vector<std::uint8_t> EncodeGroupFile(const ExampleGroupTable& table);

struct GroupFileContents {
  bool Valid = false;
  std::string Problem;  // why the bytes are not a group file, when not Valid
  std::uint32_t GroupCount = 0;
  std::vector<float> GroupMean, GroupVariance;  // GroupCount x 34 each
};
// Checks everything before anything is used: the count is a whole number 0 ... 20 (not NaN,
// not negative) and the length is exactly 4 + 272 G.
GroupFileContents DecodeGroupFile(const std::uint8_t* bytes, std::size_t size);

struct GroupFileWrite {
  bool Opened = false;  // the temporary file could be created
  bool Written = false; // every value reached the disk and the file replaced the old one
  std::uint32_t Items = 0;  // 4-byte values written, counted only when Written
  std::string Problem;
};
// Writes a temporary file beside `path` and renames it over `path`, so a failed or partial
// write leaves the previous file as it was.
GroupFileWrite WriteGroupFile(const std::string& path, const ExampleGroupTable& table);

struct GroupFileRead {
  bool Opened = false;
  GroupFileContents Contents;
  std::uint32_t Items = 0;  // 4-byte values read, when Contents.Valid
};
GroupFileRead ReadGroupFile(const std::string& path);
