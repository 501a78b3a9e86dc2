// The memory check before each step that needs much memory: a segmentation by the figure of
// its method and purpose, a join by its own; a refused step changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/connect.h"
#include "document/bmp_writer.h"
#include "document/memory_check.h"
#include "model/settings.h"
#include "operations/connect_commands.h"
#include "operations/memory_guard.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

constexpr std::uint64_t MiB = 1024ull * 1024;

// Caps the memory the checks count as free, for one test.
class MemoryCap {
 public:
  explicit MemoryCap(const std::string& value) {
    if (const char* old = std::getenv("TILVAX_MEMORY_LIMIT")) old_ = old;
    setenv("TILVAX_MEMORY_LIMIT", value.c_str(), 1);
  }
  ~MemoryCap() {
    if (old_)
      setenv("TILVAX_MEMORY_LIMIT", old_->c_str(), 1);
    else
      unsetenv("TILVAX_MEMORY_LIMIT");
  }
  MemoryCap(const MemoryCap&) = delete;
  MemoryCap& operator=(const MemoryCap&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(MemoryCheck, TheFreeMemoryCanBeCappedForThisProgram) {
  const struct {
    const char* Text;
    std::uint64_t Bytes;
  } limits[] = {{"64M", 64 * MiB}, {"1G", 1024 * MiB}, {"1g", 1024 * MiB}, {"3000000", 3000000}, {"512k", 512 * 1024},
                {"lots", 0},         {"", 0},             {"-5M", 0},         {"12MB", 0},           {"M", 0}};
  for (const auto& l : limits) EXPECT_EQ(ParseMemoryLimit(l.Text), l.Bytes) << "\"" << l.Text << "\"";
  EXPECT_EQ(ParseMemoryLimit(nullptr), 0u);
  const MemoryCap cap("64M");
  EXPECT_EQ(AvailableMemoryBytes(), 64 * MiB);
}

// A reading of the free memory serves the steps of the next second that need at most half of
// it; anything nearer the limit, later, or without a reading reads again.
TEST(MemoryCheck, AReadingOfTheFreeMemoryServesOnlyRecentStepsFarFromTheLimit) {
  using std::chrono::milliseconds;
  const auto taken = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const FreeMemoryReading reading{1000 * MiB, taken};
  const struct {
    FreeMemoryReading Last;
    std::uint64_t Needed;
    milliseconds Later;
    bool Serves;
  } cases[] = {
      {reading, 10 * MiB, milliseconds(0), true},     {reading, 500 * MiB, milliseconds(999), true},
      {reading, 500 * MiB + 1, milliseconds(1), false}, {reading, 10 * MiB, FreeMemoryReadingLife, false},
      {reading, 10 * MiB, milliseconds(-1), false},   {FreeMemoryReading{0, taken}, 0, milliseconds(0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadingServes(c.Last, c.Needed, taken + c.Later), c.Serves)
        << c.Needed << " bytes " << c.Later.count() << " ms later";
}

// What a step is checked against, worked out by hand from the figures: bytes per pixel times
// the pixels, a quarter more, and 32 MiB for the program.
TEST(MemoryCheck, AStepNeedsItsFigureForEveryPixelAndAMargin) {
  EXPECT_EQ(NeededMemory(40000, 200), 40000u * 250 + 32 * MiB);
  EXPECT_EQ(NeededMemory(0, 200), 32 * MiB);
  EXPECT_FALSE(CheckStepMemory(200, 200, 200, 40000u * 250 + 32 * MiB, "segment with Threshold"));
  const auto refusal = CheckStepMemory(200, 200, 200, 40000u * 250 + 32 * MiB - 1, "segment with Threshold");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind("The image of 200 x 200 pixels is too large to segment with Threshold here", 0), 0u)
      << *refusal;
  EXPECT_FALSE(CheckStepMemory(200, 200, 200, 0, "segment with Threshold")) << "no limit known";
  // A method that only regroups an earlier segmentation needs less than one that makes one.
  for (const bool outputs : {false, true}) {
    EXPECT_LT(SegmentationBytesPerPixel(MethodLabel, outputs), SegmentationBytesPerPixel(MethodThreshold, outputs));
    EXPECT_LT(SegmentationBytesPerPixel(MethodGroup, outputs), SegmentationBytesPerPixel(MethodEdgeDif, outputs));
    for (int method = MethodThreshold; method <= MethodEdgeDif; ++method)
      EXPECT_LE(SegmentationBytesPerPixel(method, true), SegmentationBytesPerPixel(method, false))
          << "outputs alone keep less than the window";
  }
  EXPECT_LT(MergeBytesPerPixel(false), MergeBytesPerPixel(true)) << "taking in the enclosed segments traces twice";
}

// Bright squares on a dark ground.
std::uint8_t Squares(std::uint32_t x, std::uint32_t y) { return x % 10 < 6 && y % 10 < 6 ? 220 : 30; }

// What a refused step must leave exactly as it was.
struct AnalysisSnapshot {
  std::uint32_t Segments, Selected;
  std::vector<std::uint32_t> Labels;
  std::size_t Features;
  std::vector<std::uint8_t> Display;
  explicit AnalysisSnapshot(const Segmenter& s)
      : Segments(s.SegmentCount), Selected(s.SelectedCount), Labels(s.LabelMap), Features(s.Features.size()),
        Display(s.DisplayBuffer, s.DisplayBuffer + std::size_t(s.RowStride) * s.Height) {}
  bool operator==(const AnalysisSnapshot&) const = default;
};

// Under a cap of 40 MiB a 200 x 200 image can be regrouped by colour (Label, Group) but not
// segmented afresh: those need more per pixel than the 8.6 MiB the cap leaves above the
// program's 32 MiB, a quarter more included.
TEST(MemoryCheck, EachSegmentationIsCheckedWithItsMethodsFigureAndARefusalChangesNothing) {
  RecordingShell shell;
  AppSettings().ThresholdFraction = 0.5f;
  TestImage image(200, 200, Squares);
  RunSegmentation(image.Doc, CurrentAnalysisOptions());
  ASSERT_GT(image.Doc.Seg.SegmentCount, 10u);
  const struct {
    int Method;
    AnalysisPurpose Purpose;
    bool Refused;
    const char* Name;
  } cases[] = {
      {MethodThreshold, AnalysisPurpose::Interactive, true, "Threshold"},
      {MethodThreshold, AnalysisPurpose::OutputsOnly, true, "Threshold"},
      {MethodThreshold, AnalysisPurpose::DragPreview, true, "Threshold"},
      {MethodWatershed, AnalysisPurpose::Interactive, true, "Watershed"},
      {MethodBinarize, AnalysisPurpose::OutputsOnly, true, "Binarize"},
      {MethodEdgeDif, AnalysisPurpose::Interactive, true, "Edge Dif"},
      {MethodLabel, AnalysisPurpose::Interactive, false, "Label"},
      {MethodLabel, AnalysisPurpose::OutputsOnly, false, "Label"},
      {MethodGroup, AnalysisPurpose::Interactive, false, "Group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " for purpose " + std::to_string(int(c.Purpose)));
    RunSegmentation(image.Doc, CurrentAnalysisOptions());
    AnalysisOptions options = CurrentAnalysisOptions();
    options.SegmentMethod = c.Method;
    const AnalysisSnapshot before(image.Doc.Seg);
    const MemoryCap cap("40M");
    if (!c.Refused) {
      EXPECT_NO_THROW(RunSegmentation(image.Doc, options, c.Purpose));
      continue;
    }
    try {
      RunSegmentation(image.Doc, options, c.Purpose);
      ADD_FAILURE() << "not refused";
    } catch (const MemoryRefusal& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(std::string("too large to segment with ") + c.Name), std::string::npos)
          << refusal.what();
    }
    EXPECT_TRUE(AnalysisSnapshot(image.Doc.Seg) == before) << "the refused segmentation changed the analysis";
  }
}

// Joins are checked before they rewrite the labels: a refused one leaves the analysis whole.
TEST(MemoryCheck, ConnectAndMergeAreCheckedBeforeTheyTouchTheLabels) {
  RecordingShell shell;
  AppSettings().ThresholdFraction = 0.5f;
  TestImage image(200, 200, Squares);
  RunSegmentation(image.Doc, CurrentAnalysisOptions());
  Segmenter& s = image.Doc.Seg;
  ASSERT_GT(s.SegmentCount, 10u);
  const struct {
    const char* Name;
    void (*Join)(Segmenter&);
    const char* Step;
  } joins[] = {
      {"Connect Full", [](Segmenter& seg) { Connect(seg, ConnectModeKind::Full); }, "too large to connect its segments"},
      {"Connect Holes", [](Segmenter& seg) { Connect(seg, ConnectModeKind::HolesToParent); }, "too large to connect its segments"},
      {"Merge", [](Segmenter& seg) { MergeSegments(seg, {1, 2, 3}, true); }, "too large to merge its segments"},
      {"Merge keeping", [](Segmenter& seg) { MergeSegments(seg, {1, 2, 3}, false); }, "too large to merge its segments"},
  };
  for (const auto& join : joins) {
    SCOPED_TRACE(join.Name);
    const AnalysisSnapshot before(s);
    {
      const MemoryCap cap("33M");
      try {
        join.Join(s);
        ADD_FAILURE() << "not refused";
      } catch (const MemoryRefusal& refusal) {
        EXPECT_NE(std::string(refusal.what()).find(join.Step), std::string::npos) << refusal.what();
      }
      EXPECT_TRUE(AnalysisSnapshot(s) == before) << "the refused join changed the analysis";
    }
    {
      const MemoryCap cap("40M");
      EXPECT_NO_THROW(join.Join(s)) << "enough for the join";
    }
    RunSegmentation(image.Doc, CurrentAnalysisOptions());
  }
}

// The command line refuses at once what it could not analyse, in one line.
TEST(MemoryCheck, TheCommandLineRefusesAnImageItsMemoryCannotAnalyse) {
  const std::string image = TempPath("memory_check_noise.bmp");
  std::vector<std::uint8_t> rows(std::size_t{3} * 1000 * 1000);
  std::mt19937 random(5);
  for (std::uint8_t& byte : rows) byte = std::uint8_t(random());
  ASSERT_TRUE(WriteBmp24(image, rows.data(), 1000, 1000));
  const MemoryCap cap("200M");
  const CliRun run = RunCli("segment " + ShellQuoted(image) + " --method edgedif");
  EXPECT_EQ(run.Status, 2) << run.Err;
  // Refused as it is opened: the one line of an image that cannot be read. 192 bytes a pixel
  // and a quarter more for 10^6 pixels, and 32 MiB: 273.6e6 bytes, 261 MiB.
  EXPECT_EQ(run.Err, "tilvax-cli: " + image +
                         ": cannot read this image: the image of 1000 x 1000 pixels is too large to analyse here: it "
                         "needs about 261 MB of memory, and this computer has 200 MB free\n");
  std::remove(image.c_str());
}

}  // namespace
