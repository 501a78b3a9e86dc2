// tilvax-cli batch INPUT... --out DIR [options]: every segment option for many images, several
// at once in this one process, each on a document of its own; the two tables of the run
// (tools/cli/batch_tables.h) grow in input order whatever order the images finish in.
//
// Exit status: 0 every image ok; 1 a usage error, before anything ran; 2 an input list or
// folder that cannot be read, or a table that cannot be written; 3 some images failed (each
// has its row and a line on standard error); 130 interrupted, the tables valid up to the last
// image finished.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/safe_write.h"
#include "document/memory_check.h"
#include "model/settings.h"
#include "operations/memory_guard.h"
#include "tools/cli/batch_inputs.h"
#include "tools/cli/batch_progress.h"
#include "tools/cli/batch_tables.h"
#include "tools/cli/commands.h"
#include "tools/cli/image_run.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned DefaultJobsLimit = 16;

// ---- Ctrl+C: the first ends the run after the images in flight; a second ends it at once.

std::atomic<bool> Interrupted{false};

void OnInterrupt(int signal) {
  if (Interrupted.exchange(true)) {
    RemoveTemporaryFilesNow();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
  }
}

void FinishOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

// ---- Which images run at once.
//
// An image holds a reservation of the memory its analysis needs from the moment it is open
// until it is done; another starts its analysis only while the reservations fit the memory
// free when the run began (one image always may). An image that fails while others run is
// run again alone, so that a refusal for memory, or a decoder message, is the one a run of one
// job would give.
class JobGate {
 public:
  explicit JobGate(std::uint64_t budget) : budget_(budget) {}

  void Begin() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !alone_; });
    ++running_;
  }
  void Reserve(std::uint64_t bytes, std::uint64_t& held) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this, bytes] { return holders_ == 0 || budget_ == 0 || reserved_ + bytes <= budget_; });
    reserved_ += bytes;
    ++holders_;
    held = bytes;
  }
  void End(std::uint64_t& held) {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    if (held > 0) {
      reserved_ -= held;
      --holders_;
      held = 0;
    }
    changed_.notify_all();
  }
  // After End: waits until no other image runs, and keeps others from starting until EndAlone.
  void BeginAlone() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !alone_; });
    alone_ = true;
    changed_.wait(lock, [this] { return running_ == 0; });
    ++running_;
  }
  void EndAlone(std::uint64_t& held) {
    End(held);
    std::lock_guard<std::mutex> lock(mutex_);
    alone_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t budget_, reserved_ = 0;
  unsigned running_ = 0, holders_ = 0;
  bool alone_ = false;
};

// ---- One image's outcome, as the tables and the progress take it.

struct Finished {
  std::string FeatureRows, SummaryRow;
  // The rows of an image kept from an earlier run, in that run's mapped table.
  std::string_view KeptFeatureRows;
  std::string Failure;
  double Seconds = 0;
  std::vector<std::string> Messages;
  bool Kept = false;  // from the tables of an earlier run (--resume)
};

struct RunSetup {
  bool Calibrated = false, SelectedOnly = false;
  int Threads = 1;
  unsigned Jobs = 1;
};

// The memory an image's analysis may take, by the figure an image is opened with.
std::uint64_t AnalysisNeed(const Segmenter& s) {
  return NeededMemory(std::uint64_t(s.Width) * s.Height, AnalysisBytesPerPixel);
}

Finished RunOnce(const BatchImage& image, const RunSetup& setup, JobGate& gate, std::uint64_t& held) {
  Finished f;
  ImageRunHooks hooks;
  hooks.Threads = setup.Threads;
  hooks.Message = [&f](const std::string& line) { f.Messages.push_back(line); };
  hooks.BeforeAnalysis = [&gate, &held](const Segmenter& s) {
    if (held == 0) gate.Reserve(AnalysisNeed(s), held);
  };
  hooks.Analysed = [&f, &image, &setup](const Segmenter& s) {
    f.FeatureRows = FeatureRecords(s, image.Options.ImagePath, setup.Calibrated, setup.SelectedOnly);
  };
  const auto start = std::chrono::steady_clock::now();
  ImageRunResult result;
  try {
    result = RunImage(image.Options, hooks);
  } catch (const std::bad_alloc& failure) {
    result.Status = 2;
    result.Failure = dynamic_cast<const MemoryRefusal*>(&failure) != nullptr ? failure.what() : "out of memory";
    f.Messages.push_back("batch: " + image.Options.ImagePath + ": " + result.Failure);
  } catch (const std::exception& failure) {
    // Whatever else went wrong is this image's failure, not the end of the run.
    result.Status = 2;
    result.Failure = failure.what();
    f.Messages.push_back("batch: " + image.Options.ImagePath + ": " + result.Failure);
  }
  f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.Status != 0 && result.Failure.empty()) result.Failure = "failed";
  f.Failure = result.Failure;
  std::replace_if(f.Failure.begin(), f.Failure.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  if (!f.Failure.empty()) f.FeatureRows.clear();
  SummaryFields row;
  row.Path = image.Options.ImagePath;
  if (result.Opened) {
    row.Width = result.Width;
    row.Height = result.Height;
  }
  if (result.Status == 0) {
    row.Segments = result.Segments;
    row.Selected = result.Selected;
  }
  row.Seconds = f.Seconds;
  row.Status = f.Failure.empty() ? "ok" : f.Failure;
  f.SummaryRow = SummaryRecord(row);
  return f;
}

Finished RunBatchImage(const BatchImage& image, const RunSetup& setup, JobGate& gate) {
  std::uint64_t held = 0;
  gate.Begin();
  Finished f = RunOnce(image, setup, gate, held);
  gate.End(held);
  if (f.Failure.empty() || setup.Jobs == 1) return f;
  gate.BeginAlone();
  f = RunOnce(image, setup, gate, held);
  gate.EndAlone(held);
  return f;
}

// ---- --resume: what an earlier run of the same tables finished.

struct EarlierRun {
  MappedFile Features;
  std::map<std::string, Finished> Done;  // by image path: the rows to keep
};

std::optional<std::uint32_t> NumberField(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The images of the earlier tables whose row says ok, whose feature records are all there
// and whose outputs exist.
void ReadEarlierRun(const std::string& featuresPath, const std::string& summaryPath,
                    const std::vector<BatchImage>& plan, bool selectedOnly, EarlierRun& earlier) {
  MappedFile summaryFile;
  if (!summaryFile.Open(summaryPath) || !earlier.Features.Open(featuresPath)) return;
  const std::string_view summary = summaryFile.Text(), features = earlier.Features.Text();
  const std::vector<CsvRecordSpan> rows = ReadCsvRecords(summary);
  const FeatureTableRuns records = ReadFeatureRuns(features);
  if (rows.empty() || summary.substr(0, rows[0].End) != SummaryHeader() || !records.HeaderOk) return;
  // Each image's records are one run, in the order of the summary's rows.
  std::map<std::string, const ImageRecords*> runs;
  for (const ImageRecords& run : records.Runs) runs.emplace(run.Image, &run);
  std::map<std::string, const BatchImage*> planned;
  for (const BatchImage& image : plan) planned.emplace(image.Options.ImagePath, &image);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& f = rows[r].Fields;
    if (f.size() != 7 || f[6] != "ok") continue;
    const auto image = planned.find(f[0]);
    const std::optional<std::uint32_t> expected = NumberField(selectedOnly ? f[4] : f[3]);
    if (image == planned.end() || !expected) continue;
    const auto run = runs.find(f[0]);
    const std::size_t count = run == runs.end() ? 0 : run->second->Count;
    if (count != *expected) continue;
    std::error_code error;
    if (!std::all_of(image->second->Outputs.begin(), image->second->Outputs.end(),
                     [&error](const std::string& path) { return fs::exists(path, error); }))
      continue;
    Finished kept;
    kept.Kept = true;
    kept.SummaryRow = std::string(summary.substr(rows[r].Begin, rows[r].End - rows[r].Begin));
    if (count > 0) kept.KeptFeatureRows = features.substr(run->second->Begin, run->second->End - run->second->Begin);
    earlier.Done.emplace(f[0], std::move(kept));
  }
}

// ---- The run.

unsigned DefaultJobs() { return std::clamp(std::thread::hardware_concurrency(), 1u, DefaultJobsLimit); }

int RunBatch(const std::vector<std::string>& args) {
  SegmentOptions options;
  if (!ParseBatchOptions(args, options)) return 1;
  const BatchChoices& batch = options.Batch;
  if (!batch.MergeShardsDir.empty()) return MergeShards(batch.MergeShardsDir);

  const bool sharded = batch.ShardCount > 1;
  const std::string featuresName = sharded ? ShardTableName(FeaturesTableName, batch.ShardIndex, batch.ShardCount)
                                           : std::string(FeaturesTableName);
  const std::string summaryName = sharded ? ShardTableName(SummaryTableName, batch.ShardIndex, batch.ShardCount)
                                          : std::string(SummaryTableName);
  std::vector<std::string> paths;
  if (const int status = GatherInputs(batch, paths); status != 0) return status;
  if (paths.empty()) {
    std::fputs("batch: the inputs hold no image\n", stderr);
    return 1;
  }
  std::vector<BatchImage> plan;
  // Every shard's tables are the run's, whichever this process writes.
  const std::vector<std::string> tables = {FeaturesTableName, SummaryTableName, featuresName, summaryName};
  if (!PlanImages(options, paths, tables, plan)) return 1;
  plan = ShardOf(std::move(plan), batch.ShardIndex, batch.ShardCount);

  std::error_code error;
  fs::create_directories(batch.OutDir, error);
  for (const BatchImage& image : plan)
    for (const std::string& output : image.Outputs)
      if (!error) fs::create_directories(fs::path(output).parent_path(), error);
  if (error) {
    std::fprintf(stderr, "batch: cannot make the folders under %s: %s\n", batch.OutDir.c_str(), error.message().c_str());
    return 2;
  }
  const std::string featuresPath = (fs::path(batch.OutDir) / featuresName).string();
  const std::string summaryPath = (fs::path(batch.OutDir) / summaryName).string();

  EarlierRun earlier;
  if (batch.Resume) ReadEarlierRun(featuresPath, summaryPath, plan, batch.SelectedOnly, earlier);
  std::vector<std::optional<Finished>> results(plan.size());
  std::vector<std::size_t> toRun;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    const auto kept = earlier.Done.find(plan[k].Options.ImagePath);
    if (kept != earlier.Done.end())
      results[k] = std::move(kept->second);
    else
      toRun.push_back(k);
  }

  // The tables start with the rows of the images kept from before, up to the first one that
  // runs again; the earlier files stay readable through their mapping until they are copied.
  std::size_t committed = 0;
  const std::string featuresHeader = FeaturesHeader();
  std::vector<std::string_view> features = {featuresHeader};
  std::string summary = SummaryHeader();
  while (committed < plan.size() && results[committed]) {
    features.push_back(results[committed]->KeptFeatureRows);
    summary += results[committed]->SummaryRow;
    ++committed;
  }
  GrowingTable featureTable;
  ReplacedTable summaryTable;
  const bool featuresStarted = featureTable.Start(featuresPath, features);
  if (!featuresStarted || !summaryTable.Start(summaryPath, std::move(summary))) {
    std::fprintf(stderr, "batch: cannot write %s: %s\n", (featuresStarted ? summaryPath : featuresPath).c_str(),
                 std::strerror(errno));
    return 2;
  }

  RunSetup setup;
  setup.Calibrated = options.Calibrated;
  setup.SelectedOnly = batch.SelectedOnly;
  setup.Jobs = std::max(1u, std::min<unsigned>(batch.Jobs.value_or(DefaultJobs()), unsigned(toRun.size())));
  // The band threads are shared out, so that jobs x threads stays near the cores.
  setup.Threads = std::max(1, WorkerThreads() / int(setup.Jobs));
  JobGate gate(AvailableMemoryBytes());
  FinishOnInterrupt();
  // One image after another needs arrays of the same sizes: kept in the allocator's heaps
  // they are used again, where mapped afresh for each image every page of them would fault in
  // again (half the time of a full-HD photograph on one job, and with several jobs the faults of
  // one process wait for each other). The memory a job holds stays at its largest image's.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);

  const std::size_t keptCount = plan.size() - toRun.size();
  BatchProgress progress(plan.size(), keptCount, batch.Quiet, isatty(STDERR_FILENO) == 1);
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t next = 0, active = 0;  // the next of toRun to start, the images running
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < setup.Jobs; ++j)
    workers.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      // Once interrupted, no image starts.
      while (!Interrupted && next < toRun.size()) {
        const std::size_t k = toRun[next++];
        ++active;
        lock.unlock();
        Finished f = RunBatchImage(plan[k], setup, gate);
        lock.lock();
        results[k] = std::move(f);
        --active;
        finished.notify_all();
      }
    });

  // The rows go out in input order: each wait ends with every finished image that follows the
  // last written one, appended as one block.
  bool tablesWritten = true;
  std::size_t failed = 0;
  for (const auto& r : results)
    if (r && !r->Failure.empty()) ++failed;
  while (committed < plan.size()) {
    std::vector<Finished> ready;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // A wakeup now and then sees an interruption that no finished image reports.
      finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return results[committed].has_value(); });
      for (std::size_t k = committed; k < plan.size() && results[k]; ++k) ready.push_back(std::move(*results[k]));
      if (ready.empty() && Interrupted && active == 0) break;
    }
    if (ready.empty()) continue;
    std::vector<std::string_view> featureBlock;
    std::string summaryBlock;
    for (const Finished& f : ready) {
      featureBlock.push_back(f.Kept ? f.KeptFeatureRows : std::string_view(f.FeatureRows));
      summaryBlock += f.SummaryRow;
    }
    if (!featureTable.Append(featureBlock)) {
      std::fprintf(stderr, "batch: cannot write %s: %s\n", featuresPath.c_str(), std::strerror(errno));
      tablesWritten = false;
    } else if (!summaryTable.Append(summaryBlock)) {
      std::fprintf(stderr, "batch: cannot write %s: %s\n", summaryPath.c_str(), std::strerror(errno));
      featureTable.TakeBackLast();
      tablesWritten = false;
    }
    if (!tablesWritten) {
      Interrupted = true;
      break;
    }
    for (std::size_t k = 0; k < ready.size(); ++k) {
      const Finished& f = ready[k];
      if (!f.Failure.empty()) ++failed;
      results[committed + k].reset();
      if (!f.Kept) progress.Finished(plan[committed + k].Options.ImagePath, f.Failure, f.Seconds, f.Messages);
    }
    committed += ready.size();
  }
  Interrupted = true;
  for (std::thread& worker : workers) worker.join();

  char closing[512];
  std::snprintf(closing, sizeof closing, "batch: %zu of %zu images done, %zu failed%s; %s", committed, plan.size(),
                failed, keptCount > 0 ? (", " + std::to_string(keptCount) + " kept from before").c_str() : "",
                summaryPath.c_str());
  progress.End(closing);
  if (!tablesWritten) return 2;
  if (committed < plan.size()) return 130;
  return failed > 0 ? 3 : 0;
}

}  // namespace

extern const CliCommand BatchCommand = {"batch", RunBatch};
