/*
 * Formats the records of the batch's two CSV tables, reads them back as byte ranges and joins the
 * tables of shards. One parser cuts text into records for both readers, and the offsets it gives
 * let MergeShards copy records byte for byte out of mapped files. GrowingTable appends to an open
 * file and can cut the end off again, while ReplacedTable keeps the whole text in memory and
 * rewrites the file. Start has to succeed before a table is appended to, since it sets the path,
 * descriptor and sizes the later calls use.
 */
#include "tools/cli/batch_tables.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "analysis/segment_tables.h"
#include "base/safe_write.h"
#include "model/segment_features.h"

namespace fs = std::filesystem;

// Splits at the last dot, so "summary.csv" with 1 and 4 gives "summary.1-of-4.csv". The name must
// contain a dot: without one the last substr throws.
std::string ShardTableName(const char* table, unsigned index, unsigned count) {
  const std::string name = table;
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "." + std::to_string(index) + "-of-" + std::to_string(count) + name.substr(dot);
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) record += ',';
    record += CsvField(fields[k]);
  }
  return record + "\r\n";
}

std::string FeaturesHeader() {
  std::vector<std::string> fields = {"image", "index"};
  for (const char* key : FeatureKeys) fields.emplace_back(key);
  return CsvRecord(fields);
}

std::string SummaryHeader() { return CsvRecord({"path", "width", "height", "segments", "selected", "seconds", "status"}); }

std::string FeatureRecords(const Segmenter& s, const std::string& image, bool calibrated, bool selectedOnly) {
  // The image name is quoted once and reused as the start of each row.
  const std::string first = CsvField(image) + ',';
  std::string text;
  char value[FeatureValueChars];
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    if (selectedOnly && !IsSelected(s, seg)) continue;
    text += first;
    text.append(value, std::to_chars(value, value + sizeof value, seg).ptr);
    for (int k = 0; k < FeatureCount; ++k) {
      text += ',';
      text.append(value, WriteFeatureValue(value, s, seg, k, calibrated));
    }
    text += "\r\n";
  }
  return text;
}

std::string SummaryRecord(const SummaryFields& f) {
  // An unknown number becomes an empty field, which keeps it apart from a real 0.
  const auto number = [](const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : std::string(); };
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", f.Seconds);
  return CsvRecord({f.Path, number(f.Width), number(f.Height), number(f.Segments), number(f.Selected), seconds, f.Status});
}

namespace {

// Hands each whole record of `text` to `take`; a last record without its CR LF is left out.
template <class Take>
void ForEachCsvRecord(std::string_view text, std::size_t keptFields, Take take) {
  std::size_t at = 0;
  while (at < text.size()) {
    CsvRecordSpan record;
    record.Begin = at;
    std::string field;
    // `quoted` is true between quotes, where commas and line ends are plain text; `keep` is false
    // once enough fields are stored, yet scanning goes on to find the record's end.
    bool quoted = false, complete = false, keep = true;
    while (at < text.size()) {
      const char c = text[at++];
      if (quoted) {
        if (c != '"') {
          if (keep) field += c;
        } else if (at < text.size() && text[at] == '"') {
          // A doubled quote inside quotes stands for one: "a""b" in quotes reads as a"b.
          if (keep) field += '"';
          ++at;
        } else {
          quoted = false;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',' || (c == '\r' && at < text.size() && text[at] == '\n')) {
        if (keep) record.Fields.push_back(std::move(field));
        field.clear();
        // With keptFields 1, the first push makes the size 1 and turns `keep` off; with 0 it stays
        // on.
        keep = keptFields == 0 || record.Fields.size() < keptFields;
        if (c == '\r') {
          ++at;
          complete = true;
          break;
        }
      } else if (keep) {
        field += c;
      }
    }
    // The text ran out before a CR LF, so this record is dropped and `take` is not called for it.
    if (!complete) break;
    record.End = at;
    take(std::move(record));
  }
}

}  // namespace

std::vector<CsvRecordSpan> ReadCsvRecords(std::string_view text, std::size_t keptFields) {
  std::vector<CsvRecordSpan> records;
  ForEachCsvRecord(text, keptFields, [&records](CsvRecordSpan&& record) { records.push_back(std::move(record)); });
  return records;
}

FeatureTableRuns ReadFeatureRuns(std::string_view text) {
  FeatureTableRuns table;
  const std::string header = FeaturesHeader();
  table.HeaderOk = text.starts_with(header);
  if (!table.HeaderOk) return table;
  // The parser sees the text after the header, so its offsets need header.size() added: after a
  // 100-byte header, a record at 0 to 20 lies at 100 to 120 of the table.
  ForEachCsvRecord(text.substr(header.size()), 1, [&table, &header](CsvRecordSpan&& record) {
    std::string& image = record.Fields.front();
    // Only neighbouring records of the same image share a run; the name is moved out only when a
    // new run begins.
    if (table.Runs.empty() || table.Runs.back().Image != image)
      table.Runs.push_back({std::move(image), header.size() + record.Begin, 0, 0});
    table.Runs.back().End = header.size() + record.End;
    ++table.Runs.back().Count;
  });
  return table;
}

GrowingTable::~GrowingTable() {
  if (fd_ >= 0) close(fd_);
}

bool GrowingTable::Start(const std::string& path, const std::vector<std::string_view>& pieces) {
  path_ = path;
  const auto body = [&pieces](std::FILE* out) {
    for (const std::string_view piece : pieces) std::fwrite(piece.data(), 1, piece.size(), out);
    return true;
  };
  if (WriteFileSafely(path, body) != WriteOutcome::Written) return false;
  // Opened after the safe write, which puts a new file under this name; an earlier descriptor
  // would still refer to the old one. O_APPEND sends each write to the current end, also after a
  // truncation.
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  size_ = before_ = 0;
  for (const std::string_view piece : pieces) size_ += piece.size();
  // With both sizes equal, a TakeBackLast before the first Append cuts nothing.
  before_ = size_;
  return fd_ >= 0;
}

bool GrowingTable::Append(const std::vector<std::string_view>& pieces) {
  before_ = size_;
  bool ok = true;
  std::uint64_t written = 0;
  for (const std::string_view piece : pieces) {
    std::size_t done = 0;
    while (ok && done < piece.size()) {
      // write may take only part of a piece, so `done` advances by what it took and the loop
      // offers the rest.
      const ssize_t n = write(fd_, piece.data() + done, piece.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A return of 0 counts as failure too; otherwise the loop could spin without progress.
      ok = n > 0;
      if (ok) done += std::size_t(n);
    }
    written += done;
  }
  // size_ grows only once the block is flushed, so on failure it is still the length to cut back
  // to.
  if (ok && fdatasync(fd_) == 0) {
    size_ += written;
    return true;
  }
  // Saved because the clean-up calls below may overwrite the errno the caller wants to report.
  const int error = errno;
  // What it held stays; a part of the block does not.
  if (ftruncate(fd_, off_t(size_)) == 0) fdatasync(fd_);
  errno = error;
  return false;
}

void GrowingTable::TakeBackLast() {
  // After an Append that took the file from 500 to 580 bytes, before_ is 500 and the file is cut
  // back to that.
  if (ftruncate(fd_, off_t(before_)) == 0) fdatasync(fd_);
  size_ = before_;
}

bool ReplacedTable::Start(const std::string& path, std::string content) {
  path_ = path;
  content_ = std::move(content);
  return WriteFileSafely(path_, content_) == WriteOutcome::Written;
}

bool ReplacedTable::Append(std::string_view block) {
  const std::size_t before = content_.size();
  content_ += block;
  if (WriteFileSafely(path_, content_) == WriteOutcome::Written) return true;
  // Memory goes back to what the last good write held, so the next Append does not bring in the
  // failed block.
  content_.resize(before);
  return false;
}

bool MappedFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // mmap refuses a length of 0, so an empty file opens successfully with no mapping and Text() is
  // empty.
  if (ok && info.st_size > 0) {
    void* map = mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ok = map != MAP_FAILED;
    if (ok) {
      data_ = static_cast<const char*>(map);
      size_ = std::size_t(info.st_size);
    }
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  return ok;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
}

namespace {

// One shard's two tables, read.
struct ShardTables {
  MappedFile Features, Summary;
  FeatureTableRuns FeatureRuns;
  std::vector<CsvRecordSpan> SummaryRecords;
  // The first run not yet matched to a summary row; it only moves forward.
  std::size_t NextRun = 0;
};

bool ReadShard(const std::string& dir, unsigned index, unsigned count, ShardTables& shard) {
  const std::string features = (fs::path(dir) / ShardTableName(FeaturesTableName, index, count)).string();
  const std::string summary = (fs::path(dir) / ShardTableName(SummaryTableName, index, count)).string();
  for (const auto& [path, file] : {std::pair{features, &shard.Features}, std::pair{summary, &shard.Summary}})
    if (!file->Open(path)) {
      std::fprintf(stderr, "batch: cannot read %s\n", path.c_str());
      return false;
    }
  shard.FeatureRuns = ReadFeatureRuns(shard.Features.Text());
  // Only the path field is kept, as the merge needs it to match feature runs; the rest is copied
  // by range.
  shard.SummaryRecords = ReadCsvRecords(shard.Summary.Text(), 1);
  const bool summaryOk = !shard.SummaryRecords.empty() &&
                         shard.Summary.Text().substr(0, shard.SummaryRecords[0].End) == SummaryHeader();
  if (!shard.FeatureRuns.HeaderOk || !summaryOk) {
    std::fprintf(stderr, "batch: %s or %s is not a table of tilvax-cli batch\n", features.c_str(), summary.c_str());
    return false;
  }
  return true;
}

// The shard count N of the summary.K-of-N.csv files in dir, or nothing when there are none
// or they name different counts.
std::optional<unsigned> ShardCountIn(const std::string& dir) {
  std::optional<unsigned> count;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    unsigned k = 0, n = 0;
    char tail[8] = {};
    if (std::sscanf(name.c_str(), "summary.%u-of-%u.%7s", &k, &n, tail) != 3 || std::strcmp(tail, "csv") != 0) continue;
    // Rebuilding the name rejects other spellings the scan accepts: "summary.01-of-4.csv" scans as
    // 1 and 4 but rebuilds as "summary.1-of-4.csv".
    if (name != ShardTableName(SummaryTableName, k, n)) continue;
    if (count && *count != n) {
      std::fprintf(stderr, "batch: %s holds the shards of runs split %u and %u ways\n", dir.c_str(), *count, n);
      return std::nullopt;
    }
    count = n;
  }
  if (error) std::fprintf(stderr, "batch: cannot read the folder %s: %s\n", dir.c_str(), error.message().c_str());
  else if (!count) std::fprintf(stderr, "batch: %s holds no summary.K-of-N.csv\n", dir.c_str());
  return count;
}

}  // namespace

int MergeShards(const std::string& dir) {
  const std::optional<unsigned> count = ShardCountIn(dir);
  if (!count) return 2;
  // Sized once and never grown, because featureRanges below holds pointers to its elements.
  std::vector<ShardTables> shards(*count);
  for (unsigned k = 0; k < *count; ++k)
    if (!ReadShard(dir, k, *count, shards[k])) return 2;
  // Row r of shard K is image K + r N of the input list, and its feature records are the run
  // of records that name it, in the shard's features where the last one left off.
  std::string summary = SummaryHeader();
  std::vector<std::pair<const ShardTables*, std::pair<std::size_t, std::size_t>>> featureRanges;
  std::size_t rows = 0;
  // Record 0 is the header, so rows start at 1. With 2 shards and 5 images, shard 0 holds images
  // 0, 2, 4 and shard 1 holds 1, 3; taking one row from each shard per pass restores 0 to 4.
  for (std::size_t r = 1;; ++r) {
    bool any = false;
    for (ShardTables& shard : shards) {
      // Shards may differ in length; the loop ends at the first pass in which none has a row left.
      if (r >= shard.SummaryRecords.size()) continue;
      any = true;
      ++rows;
      const CsvRecordSpan& row = shard.SummaryRecords[r];
      summary += shard.Summary.Text().substr(row.Begin, row.End - row.Begin);
      const std::vector<ImageRecords>& runs = shard.FeatureRuns.Runs;
      // An image without feature records matches no run here; the waiting run is then left for a
      // later row.
      if (shard.NextRun < runs.size() && runs[shard.NextRun].Image == row.Fields.front()) {
        featureRanges.push_back({&shard, {runs[shard.NextRun].Begin, runs[shard.NextRun].End}});
        ++shard.NextRun;
      }
    }
    if (!any) break;
  }
  const std::string featuresPath = (fs::path(dir) / FeaturesTableName).string();
  const std::string summaryPath = (fs::path(dir) / SummaryTableName).string();
  // The records are written straight from the mappings, so `shards` must outlive this call.
  const bool featuresWritten = WriteFileSafely(featuresPath, [&featureRanges](std::FILE* out) {
                                 const std::string header = FeaturesHeader();
                                 std::fwrite(header.data(), 1, header.size(), out);
                                 for (const auto& [shard, range] : featureRanges)
                                   std::fwrite(shard->Features.Text().data() + range.first, 1, range.second - range.first, out);
                                 return true;
                               }) == WriteOutcome::Written;
  // The summary is written only after the features have been, so it does not list images whose
  // rows failed to reach the joined table.
  if (!featuresWritten || WriteFileSafely(summaryPath, summary) != WriteOutcome::Written) {
    std::fprintf(stderr, "batch: cannot write %s: %s\n", featuresWritten ? summaryPath.c_str() : featuresPath.c_str(),
                 std::strerror(errno));
    return 2;
  }
  std::fprintf(stderr, "batch: %zu images of %u shards joined into %s and %s\n", rows, *count, featuresPath.c_str(),
               summaryPath.c_str());
  return 0;
}
