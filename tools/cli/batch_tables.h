// The two tables of a batch run and how they grow, are read back and are joined.
//
//   features.csv  "image", "index" and the snake_case feature names; one record per segment
//                 (per selected segment with --selected-only) of every image, its values as
//                 `segment --features x.csv` writes them.
//   summary.csv   "path,width,height,segments,selected,seconds,status"; one record per image,
//                 status "ok" or the failure in one line.
// Both are RFC 4180 CSV, records ended by CR LF, fields quoted where they need it. Their
// records come image by image in input order. summary.csv is the record of what is finished:
// it is replaced whole (through the safe writer) after the rows of the images just finished
// have been appended to features.csv and flushed to disk, so a run killed at any moment leaves
// a summary.csv whose every image has all its rows in features.csv. The append itself can be
// cut short by a kill; what it left after the last image of summary.csv is cut away by
// --resume (and by a fresh run, which starts both tables again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/segmenter.h"

inline constexpr const char* FeaturesTableName = "features.csv";
inline constexpr const char* SummaryTableName = "summary.csv";
// A shard's table: "features.K-of-N.csv" for "features.csv".
std::string ShardTableName(const char* table, unsigned index, unsigned count);

std::string FeaturesHeader();
std::string SummaryHeader();
// A record of these fields, each quoted where it needs it, ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);
// The records of one image's segments (only the selected ones with selectedOnly).
std::string FeatureRecords(const Segmenter& s, const std::string& image, bool calibrated, bool selectedOnly);

struct SummaryFields {
  std::string Path;
  std::optional<std::uint32_t> Width, Height, Segments, Selected;  // empty where not known
  double Seconds = 0;
  std::string Status;  // "ok" or the failure
};
std::string SummaryRecord(const SummaryFields& f);

// One CSV record of a table's text: where it lies and its fields, unquoted.
struct CsvRecordSpan {
  std::size_t Begin = 0, End = 0;
  std::vector<std::string> Fields;
};
// The whole records of `text`; a last record without its CR LF (a write cut short) is left out.
// Only the first `keptFields` fields of each record are kept (all when 0).
std::vector<CsvRecordSpan> ReadCsvRecords(std::string_view text, std::size_t keptFields = 0);

// The records of features.csv after its header, one run of records per image in the order
// they come: a table of millions of records is read into one entry per image.
struct ImageRecords {
  std::string Image;
  std::size_t Begin = 0, End = 0, Count = 0;
};
struct FeatureTableRuns {
  bool HeaderOk = false;  // the table starts with FeaturesHeader()
  std::vector<ImageRecords> Runs;
};
FeatureTableRuns ReadFeatureRuns(std::string_view text);

// A table that grows at its end: started whole through the safe writer, then appended to and
// flushed to disk after each block. A failed append is cut away again, so the file keeps what
// it held.
class GrowingTable {
 public:
  GrowingTable() = default;
  ~GrowingTable();
  GrowingTable(const GrowingTable&) = delete;
  GrowingTable& operator=(const GrowingTable&) = delete;

  // The pieces one after another; kept rows of an earlier run are written from its mapping.
  bool Start(const std::string& path, const std::vector<std::string_view>& pieces);
  bool Append(const std::vector<std::string_view>& pieces);
  // Cuts the last successful Append away again.
  void TakeBackLast();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0, before_ = 0;
};

// A table that is replaced whole after each block: what it holds is always complete.
class ReplacedTable {
 public:
  bool Start(const std::string& path, std::string content);
  bool Append(std::string_view block);
  const std::string& Path() const { return path_; }

 private:
  std::string path_, content_;
};

// A file's bytes, mapped for reading: a table of gigabytes is read without a copy, and stays
// readable after a new file has been renamed over its name.
class MappedFile {
 public:
  // False when the file is missing or cannot be read.
  bool Open(const std::string& path);
  ~MappedFile();
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view Text() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// tilvax-cli batch --merge-shards DIR: the shards' tables in DIR joined into features.csv and
// summary.csv in input order (row r of shard K is image K + r N). The exit status.
int MergeShards(const std::string& dir);
