// tilvax-cli batch over a folder of twelve files (three photographs in several formats, a
// truncated PNG and a text file named as a PNG): the tables and the outputs are the same at
// any number of jobs, shards merge into the whole run's tables, a killed or interrupted run
// finished with --resume ends as an uninterrupted one, and wrong options are refused before
// anything is written.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_cli.h"
#include "tests/image_files.h"
#include "tests/test_support.h"
#include "tools/cli/segment_options.h"

namespace fs = std::filesystem;

namespace {

// The options every run of these tests takes: a selection, two per-image outputs, one in a
// folder of its own.
const std::string RunOptions =
    " --fraction 0.4 --select area:over:40 --svg '{name}.svg' --render 'renders/{stem}.{index}.png'";

// The photograph's top-left part, small enough to keep the runs quick.
Samples Cropped(const Samples& photo, int width, int height) {
  Samples part{width, height, 3, false, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) part.Values.push_back(photo.Values[std::size_t(y * photo.Width * 3 + x)]);
  return part;
}

const std::string& ImageFolder() {
  static const std::string folder = [] {
    const std::string dir = TempPath("batch_images");
    fs::create_directories(dir);
    const auto place = [&dir](const std::string& made, const std::string& name) {
      fs::rename(made, fs::path(dir) / name);
    };
    for (const std::string photo : {"astronaut", "chelsea", "coffee"}) {
      const Samples part = Cropped(PhotoSamples(photo), 240, 180);
      for (const std::string ending : {"png", "jpg", "tif"}) {
        const std::string name = photo + "." + ending;
        place(SaveWithVips("batch_" + name, part), name);
      }
    }
    place(SaveWithVips("batch_coffee.bmp.png", Cropped(PhotoSamples("coffee"), 200, 120)), "coffee_small.png");
    const std::string png = ReadWholeFile((fs::path(dir) / "chelsea.png").string());
    WriteTempFile("batch_cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)));
    place(TempPath("batch_cut.png"), "truncated.png");
    const std::string text = "a note, not a picture\n";
    WriteTempFile("batch_notes.png", std::vector<std::uint8_t>(text.begin(), text.end()));
    place(TempPath("batch_notes.png"), "notes.png");
    return dir;
  }();
  return folder;
}

// A temporary path with nothing at it yet.
std::string Fresh(const std::string& name) {
  const std::string path = TempPath(name);
  fs::remove_all(path);
  return path;
}

CliRun Batch(const std::string& out, const std::string& more) {
  return RunCli("batch " + ShellQuoted(ImageFolder()) + " --out " + ShellQuoted(out) + RunOptions + " " + more);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of one CSV record on one line, unquoted.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
      fields.back() += '"';
      ++k;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// summary.csv without its seconds column, which is the one thing that differs between runs.
std::string SummaryWithoutSeconds(const std::string& dir, const std::string& name = "summary.csv") {
  std::string text;
  for (const std::string& line : Lines(ReadWholeFile((fs::path(dir) / name).string()))) {
    std::vector<std::string> f = Fields(line);
    if (f.size() > 5) f.erase(f.begin() + 5);
    for (const std::string& field : f) text += field + ',';
    text += '\n';
  }
  return text;
}

std::string Features(const std::string& dir, const std::string& name = "features.csv") {
  return ReadWholeFile((fs::path(dir) / name).string());
}

// Every file under dir but the tables, by its path inside dir, with its bytes.
std::map<std::string, std::string> OutputFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_regular_file() && !name.ends_with(".csv")) files[name] = ReadWholeFile(e.path().string());
  }
  return files;
}

// The whole run with one job and these options besides the usual ones, made once: what every
// other run is compared with.
const std::string& WholeRun(const std::string& more = "") {
  static std::map<std::string, std::string> runs;
  if (!runs.contains(more)) {
    const std::string out = TempPath("batch_whole_" + std::to_string(runs.size()));
    const CliRun run = Batch(out, "--jobs 1 " + more);
    EXPECT_EQ(run.Status, 3) << run.Err;
    runs[more] = out;
  }
  return runs[more];
}

TEST(CliBatch, FourJobsWriteWhatOneJobWritesAndBadFilesGetTheirRows) {
  const std::string four = Fresh("batch_four");
  const CliRun run = Batch(four, "--jobs 4");
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_EQ(Features(four), Features(WholeRun()));
  EXPECT_EQ(SummaryWithoutSeconds(four), SummaryWithoutSeconds(WholeRun()));
  const std::map<std::string, std::string> outputs = OutputFiles(four);
  EXPECT_EQ(outputs, OutputFiles(WholeRun()));
  // Ten images with an SVG and a render each, none for the two bad files.
  EXPECT_EQ(outputs.size(), 20u);
  EXPECT_TRUE(outputs.contains("renders/coffee.8.png")) << "the index is the place in the sorted folder";

  // Each ok image's rows are there, as many as its segments, in input order.
  const std::vector<std::string> summary = Lines(ReadWholeFile(four + "/summary.csv"));
  ASSERT_EQ(summary.size(), 13u);
  EXPECT_EQ(summary[0], "path,width,height,segments,selected,seconds,status\r");
  std::vector<std::string> order;
  std::map<std::string, std::size_t> rows;
  for (const std::string& line : Lines(Features(four))) {
    const std::string image = Fields(line)[0];
    if (order.empty() || order.back() != image) order.push_back(image);
    ++rows[image];
  }
  EXPECT_EQ(order.front(), "image");
  std::vector<std::string> okImages = {"image"};
  for (std::size_t k = 1; k < summary.size(); ++k) {
    const std::vector<std::string> f = Fields(summary[k]);
    ASSERT_EQ(f.size(), 7u) << summary[k];
    const std::string name = fs::path(f[0]).filename().string();
    if (name == "notes.png" || name == "truncated.png") {
      EXPECT_TRUE(f[6].starts_with("cannot read this image: ")) << summary[k];
      EXPECT_EQ(f[3], "") << "a bad file has no segments";
      EXPECT_FALSE(rows.contains(f[0]));
      continue;
    }
    EXPECT_EQ(f[6], "ok\r") << summary[k];
    EXPECT_EQ(std::to_string(rows[f[0]]), f[3]) << f[0];
    okImages.push_back(f[0]);
  }
  EXPECT_EQ(order, okImages);
  EXPECT_NE(run.Err.find("notes.png: cannot read this image"), std::string::npos) << run.Err;
}

TEST(CliBatch, FeatureRowsAreTheRowsOfSegmentsOwnTable) {
  const std::string image = ImageFolder() + "/coffee.tif", own = Fresh("batch_own.csv");
  const CliRun run = RunCli("segment " + ShellQuoted(image) + " --fraction 0.4 --select area:over:40 --features " + own);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> segment = Lines(ReadWholeFile(own));
  std::vector<std::string> batch;
  for (const std::string& line : Lines(Features(WholeRun())))
    if (line.starts_with(image + ",")) batch.push_back(line.substr(image.size() + 1));
  ASSERT_GT(segment.size(), 10u);
  EXPECT_EQ(batch, std::vector<std::string>(segment.begin() + 1, segment.end()));

  // --selected-only keeps those rows whose segment is selected: as many as the summary says.
  const std::string selected = Fresh("batch_selected");
  ASSERT_EQ(RunCli("batch " + ShellQuoted(image) + " --out " + selected + " --fraction 0.4 --select area:over:40 "
                   "--selected-only").Status, 0);
  const std::vector<std::string> f = Fields(Lines(ReadWholeFile(selected + "/summary.csv"))[1]);
  ASSERT_EQ(f.size(), 7u);
  EXPECT_LT(std::stoul(f[4]), segment.size() - 1);
  EXPECT_EQ(Lines(Features(selected)).size(), 1 + std::stoul(f[4]));
}

TEST(CliBatch, ThreeShardsMergeIntoTheWholeRunsTables) {
  const std::string dir = Fresh("batch_shards");
  for (int k = 0; k < 3; ++k) {
    const CliRun run = Batch(dir, "--jobs 2 --shard " + std::to_string(k) + "/3");
    EXPECT_EQ(run.Status, k == 1 || k == 2 ? 3 : 0) << "shard " << k << "\n" << run.Err;
    EXPECT_FALSE(fs::exists(dir + "/summary.csv"));
  }
  // The folder sorts astronaut.jpg .png .tif, chelsea.*, coffee.*, coffee_small.png, notes.png
  // and truncated.png: the bad files are images 10 and 11, in shards 1 and 2.
  EXPECT_EQ(Lines(ReadWholeFile(dir + "/summary.1-of-3.csv")).size(), 5u);
  const CliRun merge = RunCli("batch --merge-shards " + ShellQuoted(dir));
  ASSERT_EQ(merge.Status, 0) << merge.Err;
  EXPECT_EQ(Features(dir), Features(WholeRun()));
  EXPECT_EQ(SummaryWithoutSeconds(dir), SummaryWithoutSeconds(WholeRun()));
  EXPECT_EQ(OutputFiles(dir), OutputFiles(WholeRun()));

  // A folder with one shard missing is refused.
  const std::string partial = Fresh("batch_partial");
  fs::create_directories(partial);
  for (const char* table : {"features.0-of-3.csv", "summary.0-of-3.csv"}) fs::copy_file(dir + "/" + table, partial + "/" + table);
  const CliRun refused = RunCli("batch --merge-shards " + ShellQuoted(partial));
  EXPECT_EQ(refused.Status, 2);
  EXPECT_NE(refused.Err.find("1-of-3.csv"), std::string::npos) << refused.Err;
}

// How many images summary.csv lists now.
std::size_t RowsIn(const std::string& summary) {
  const std::size_t lines = Lines(ReadWholeFile(summary)).size();
  return lines > 0 ? lines - 1 : 0;
}

struct StopCase {
  int Signal;
  int Status;  // the run's exit status, -1 when the signal ends it
};

class CliBatchStopped : public testing::TestWithParam<StopCase> {};

TEST_P(CliBatchStopped, ResumeEndsWithTheTablesOfAnUninterruptedRun) {
  const StopCase c = GetParam();
  const std::string dir = TempPath("batch_stopped_" + std::to_string(c.Signal));
  // The signal goes once two images are done. The images take a few milliseconds each, so on
  // a busy machine the run may finish all twelve before the signal arrives: then it runs again.
  ChildRun stopped;
  std::size_t done = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    Fresh("batch_stopped_" + std::to_string(c.Signal));
    ChildCli child({"batch", ImageFolder(), "--out", dir, "--jobs", "1", "--fraction", "0.4", "--select",
                    "area:over:40", "--svg", "{name}.svg", "--render", "renders/{stem}.{index}.png", "--blur", "1"},
                   {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RowsIn(dir + "/summary.csv") < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(child.Pid(), c.Signal);
    stopped = child.Wait();
    done = RowsIn(dir + "/summary.csv");
    if (done < 12) break;
  }
  EXPECT_EQ(stopped.Status, c.Status) << stopped.Err;
  ASSERT_GE(done, 2u);
  ASSERT_LT(done, 12u) << "the run ended before it could be stopped";
  // Every image the summary lists has all its rows.
  const std::vector<std::string> features = Lines(Features(dir));
  const std::string& whole = WholeRun("--blur 1");
  const std::vector<std::string> wholeRows = Lines(Features(whole));
  std::size_t listed = 1, ok = 0;
  for (const std::string& row : Lines(ReadWholeFile(dir + "/summary.csv"))) {
    const std::vector<std::string> f = Fields(row);
    if (f[0] == "path" || f[3].empty()) continue;
    listed += std::stoul(f[3]);
    ++ok;
  }
  ASSERT_GE(features.size(), listed);
  EXPECT_EQ(std::vector<std::string>(features.begin(), features.begin() + std::ptrdiff_t(listed)),
            std::vector<std::string>(wholeRows.begin(), wholeRows.begin() + std::ptrdiff_t(listed)));
  // As a kill during an append leaves it: part of a record after the last whole one.
  {
    std::ofstream torn(dir + "/features.csv", std::ios::app | std::ios::binary);
    torn << wholeRows[listed].substr(0, 40);
  }
  const CliRun resumed = Batch(dir, "--jobs 3 --resume --blur 1");
  EXPECT_EQ(resumed.Status, 3) << resumed.Err;
  EXPECT_NE(resumed.Err.find(std::to_string(ok) + " kept from before"), std::string::npos) << resumed.Err;
  EXPECT_EQ(Features(dir), Features(whole));
  EXPECT_EQ(SummaryWithoutSeconds(dir), SummaryWithoutSeconds(whole));
  // A run killed while writing cannot remove its temporary file, which stays beside the
  // outputs as a hidden .tvx name; every other signal leaves none.
  std::map<std::string, std::string> outputs = OutputFiles(dir);
  if (c.Signal == SIGKILL)
    std::erase_if(outputs, [](const auto& file) { return fs::path(file.first).filename().string().starts_with(".tvx"); });
  EXPECT_EQ(outputs, OutputFiles(whole));

  // A second resume finds everything done but the two bad files, and changes no ok row.
  const std::string before = ReadWholeFile(dir + "/summary.csv");
  const CliRun again = Batch(dir, "--resume --blur 1");
  EXPECT_EQ(again.Status, 3);
  EXPECT_NE(again.Err.find("10 kept from before"), std::string::npos) << again.Err;
  EXPECT_EQ(Features(dir), Features(whole));
  const std::vector<std::string> beforeRows = Lines(before), afterRows = Lines(ReadWholeFile(dir + "/summary.csv"));
  ASSERT_EQ(beforeRows.size(), afterRows.size());
  for (std::size_t k = 0; k < beforeRows.size(); ++k)
    if (beforeRows[k].ends_with(",ok\r")) {
      EXPECT_EQ(afterRows[k], beforeRows[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CliBatchStopped,
                         testing::Values(StopCase{SIGKILL, -1}, StopCase{SIGINT, 130}),
                         [](const testing::TestParamInfo<StopCase>& param) {
                           return param.param.Signal == SIGKILL ? std::string("Killed") : std::string("Interrupted");
                         });

TEST(CliBatch, ResumeRunsAgainAnImageWhoseOutputIsMissingAndKeepsTheRowsAroundIt) {
  const std::string dir = Fresh("batch_gap");
  fs::copy(WholeRun(), dir, fs::copy_options::recursive);
  // chelsea.png is image 4: the images before it and after it are kept.
  ASSERT_TRUE(fs::remove(dir + "/chelsea.png.svg"));
  const CliRun run = Batch(dir, "--jobs 2 --resume");
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_NE(run.Err.find("9 kept from before"), std::string::npos) << run.Err;
  EXPECT_EQ(Features(dir), Features(WholeRun()));
  EXPECT_EQ(SummaryWithoutSeconds(dir), SummaryWithoutSeconds(WholeRun()));
  EXPECT_EQ(OutputFiles(dir), OutputFiles(WholeRun()));
  // A kept row is the earlier row, its seconds too.
  const std::vector<std::string> before = Lines(ReadWholeFile(WholeRun() + "/summary.csv"));
  const std::vector<std::string> after = Lines(ReadWholeFile(dir + "/summary.csv"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 1; k < before.size(); ++k)
    if (before[k].ends_with(",ok\r") && before[k].find("/chelsea.png,") == std::string::npos) {
      EXPECT_EQ(after[k], before[k]);
    }
}

struct RefusedCase {
  const char* Options;
  const char* Message;
};

TEST(CliBatch, WrongOptionsAreRefusedBeforeAnythingIsWritten) {
  const RefusedCase cases[] = {
      {"--svg out.svg", "would both write out.svg; put {index} in --svg, or {stem} or {name} where the names differ"},
      {"--svg '{stem}.svg'", "would both write astronaut.svg"},
      {"--svg '{index}.svg' --html '{index}.svg'", "two outputs of"},
      {"--svg '../{name}.svg'", "which is not inside"},
      {"--render '/tmp/{name}.png'", "which is not inside"},
      {"--features '{base}.csv'", "a pattern takes {stem}, {name} and {index} only"},
      {"--features 'x/{name'", "a pattern takes"},
      {"--geojson summary.csv", "over the run's table"},
      {"--shard 3/3", "--shard needs K/N"},
      {"--shard 1", "--shard needs K/N"},
      {"--shard 1/0", "--shard needs K/N"},
      {"--jobs 0", "--jobs needs a whole number from 1"},
      {"--method mean", "batch: --method needs"},
      {"--frobnicate", "batch: unknown option --frobnicate"},
      {"--unit-length 2 --pixels-per-unit 3", "batch: --unit-length and --pixels-per-unit"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string out = Fresh("batch_refused");
    const CliRun run = RunCli("batch " + ShellQuoted(ImageFolder()) + " --out " + out + " " + c.Options);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(out));
  }
  const CliRun noOut = RunCli("batch " + ShellQuoted(ImageFolder()));
  EXPECT_EQ(noOut.Status, 1);
  EXPECT_NE(noOut.Err.find("usage: tilvax-cli batch INPUT... --out DIR"), std::string::npos) << noOut.Err;
  for (const SegmentOptionRule& rule : BatchOptionRules())
    EXPECT_NE(noOut.Err.find("  " + rule.Name + (rule.Value.empty() ? "" : " " + rule.Value)), std::string::npos)
        << rule.Name << " is not in the usage:\n" << noOut.Err;
}

TEST(CliBatch, ListsFoldersInFoldersAndFilesComeInTheOrderGiven) {
  const std::string tree = Fresh("batch_tree");
  fs::create_directories(tree + "/b/deeper");
  fs::copy_file(ImageFolder() + "/coffee_small.png", tree + "/b/deeper/z.png");
  fs::copy_file(ImageFolder() + "/coffee_small.png", tree + "/b/a.png");
  fs::copy_file(ImageFolder() + "/coffee_small.png", tree + "/b/.hidden.png");
  fs::copy_file(ImageFolder() + "/coffee_small.png", tree + "/b/readme.txt");
  const std::string list = tree + "/list.txt";
  {
    std::ofstream out(list, std::ios::binary);
    out << ImageFolder() << "/chelsea.png\r\n\n" << tree << "/b\n";
  }
  const auto pathsOf = [](const std::string& dir) {
    std::vector<std::string> paths;
    for (const std::string& line : Lines(ReadWholeFile(dir + "/summary.csv"))) paths.push_back(Fields(line)[0]);
    return paths;
  };
  const std::string flat = Fresh("batch_flat"), deep = Fresh("batch_deep");
  ASSERT_EQ(RunCli("batch " + ShellQuoted(ImageFolder() + "/coffee.png") + " @" + list + " --out " + flat).Status, 0);
  EXPECT_EQ(pathsOf(flat), (std::vector<std::string>{"path", ImageFolder() + "/coffee.png",
                                                     ImageFolder() + "/chelsea.png", tree + "/b/a.png"}));
  ASSERT_EQ(RunCli("batch " + ShellQuoted(tree + "/b") + " --recursive --quiet --out " + deep).Status, 0);
  EXPECT_EQ(pathsOf(deep), (std::vector<std::string>{"path", tree + "/b/a.png", tree + "/b/deeper/z.png"}));
  const CliRun twice = RunCli("batch " + ShellQuoted(tree + "/b") + " " + ShellQuoted(tree + "/b/a.png") + " --out " + deep);
  EXPECT_EQ(twice.Status, 1);
  EXPECT_NE(twice.Err.find("is in the input list twice"), std::string::npos) << twice.Err;
  const CliRun noList = RunCli("batch @" + tree + "/missing.txt --out " + deep);
  EXPECT_EQ(noList.Status, 2);
  EXPECT_NE(noList.Err.find("cannot read the list"), std::string::npos) << noList.Err;
}

}  // namespace
