// The example-group table, its classifier, the group file and the group keys, on hand-made
// segments whose feature k is 10 * segment + k.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

#include "analysis/group_classifier.h"
#include "document/group_file.h"
#include "operations/group_keys.h"
#include "operations/mouse_modes.h"
#include "tests/report_fixture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test the report fixture's segments plus a directory of its own under the system's
// temporary directory, so group files written by one test are not seen by another.
class Groups : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    dir = fs::temp_directory_path() / ("tilvax-groups-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name; a leftover file
    // could make a load or save check pass or fail wrongly.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    ReportTest::TearDown();
  }
  // Adds the selection of these segments as the next group, as key A does.
  void AddFrom(std::initializer_list<std::uint32_t> segments) {
    Select(segments);
    AddGroup();
  }
  std::string File(const char* name) const { return (dir / name).string(); }
  static std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete when the next call loads it.
  static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  fs::path dir;
};

// The four bytes of a float as the group file stores them, lowest byte first. The shifts give that
// order whatever the byte order of the machine, and memcpy reads the bits without breaking the
// aliasing rules.
std::vector<std::uint8_t> FloatBytes(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
}

TEST_F(Groups, AddGroupStoresTheSelectionStatisticsAndClearsTheSelection) {
  AddFrom({1, 3});
  const ExampleGroupTable& t = ExampleGroups();
  ASSERT_EQ(t.GroupCount, 1u);
  // The table is sized for the full capacity from the first group on; group g has its row at g *
  // FeatureCount.
  ASSERT_EQ(t.GroupMean.size(), std::size_t(GroupCapacity) * FeatureCount);
  EXPECT_FLOAT_EQ(t.GroupMean[FeatureBlueMean], 26.0f);      // (16 + 36) / 2
  EXPECT_FLOAT_EQ(t.GroupVariance[FeatureBlueMean], 200.0f);  // n - 1 variance of 16 and 36
  EXPECT_EQ(Seg().SelectedCount, 0u);
  EXPECT_EQ(Seg().SelectedArea, 0.0f);
  AddGroup();  // nothing selected
  EXPECT_EQ(t.GroupCount, 1u);
}

TEST_F(Groups, AFullTableIgnoresA) {
  // The eight segments are used in turn, so several groups come from the same segment: duplicates
  // are accepted, and only the capacity stops key A.
  for (std::uint32_t g = 0; g < GroupCapacity; ++g) AddFrom({g % 8});
  ASSERT_EQ(ExampleGroups().GroupCount, 20u);
  Select({2});
  AddGroup();
  EXPECT_EQ(ExampleGroups().GroupCount, 20u);
}

TEST_F(Groups, SavingTwoGroupsWrites548BytesAndLoadingGivesTheSameTable) {
  AddFrom({1, 2});
  AddFrom({5});
  // This must be a copy: ExampleGroups() gives access to the live table, which ClearGroups and
  // LoadGroups change below.
  const ExampleGroupTable saved = ExampleGroups();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(SaveGroups(File("groupdata.dat")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Wrote 137 items\n");
  // One count plus a mean and a variance for each of 34 features in 2 groups: 1 + 2 * 2 * 34 = 137
  // floats of 4 bytes, which is 548.
  EXPECT_EQ(fs::file_size(File("groupdata.dat")), 548u);
  EXPECT_EQ(shell.Statuses.back(), "Wrote 2 groups to " + File("groupdata.dat"));
  ClearGroups();
  EXPECT_EQ(ExampleGroups().GroupCount, 0u);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(LoadGroups(File("groupdata.dat")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Read 137 items\n");
  EXPECT_EQ(ExampleGroups().GroupCount, 2u);
  // The whole vectors are compared, so the rows past the two loaded groups have to match the saved
  // table as well.
  EXPECT_EQ(ExampleGroups().GroupMean, saved.GroupMean);
  EXPECT_EQ(ExampleGroups().GroupVariance, saved.GroupVariance);
}

TEST_F(Groups, SavingNoGroupsWritesTheCountAlone) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(SaveGroups(File("g.dat")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Wrote 1 items\n");
  EXPECT_EQ(Bytes(File("g.dat")), FloatBytes(0.0f));
}

TEST_F(Groups, ABadFileIsRefusedAndTheTableStaysAsItWas) {
  AddFrom({1});
  AddFrom({4});
  ASSERT_TRUE(SaveGroups(File("good.dat")));
  const std::vector<std::uint8_t> good = Bytes(File("good.dat"));
  // The file holds two groups and the table now three, so a load that wrongly went through would
  // show in the count.
  AddFrom({6});
  const ExampleGroupTable before = ExampleGroups();
  // Replaces only the leading count and leaves the length alone, so the count no longer fits the
  // 548 bytes or is not a whole number from 0 to 20. NaN is a case of its own because it compares
  // false with both bounds.
  auto withCount = [&good](float count) {
    std::vector<std::uint8_t> b = good;
    const std::vector<std::uint8_t> c = FloatBytes(count);
    std::copy(c.begin(), c.end(), b.begin());
    return b;
  };
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
  } cases[] = {
      {"count 21", withCount(21.0f)},
      {"count -1", withCount(-1.0f)},
      {"count NaN", withCount(std::numeric_limits<float>::quiet_NaN())},
      {"count 2.5", withCount(2.5f)},
      {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"one byte long", longer},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    Write(File("bad.dat"), c.Bytes);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadGroups(File("bad.dat"))) << c.Name;
    // A refused file gives the same message as a missing one; callers can't tell them apart by the
    // output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "File could not be opened\n") << c.Name;
    EXPECT_EQ(ExampleGroups().GroupCount, before.GroupCount) << c.Name;
    EXPECT_EQ(ExampleGroups().GroupMean, before.GroupMean) << c.Name;
    EXPECT_EQ(ExampleGroups().GroupVariance, before.GroupVariance) << c.Name;
  }
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadGroups(File("missing.dat")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "File could not be opened\n");
  EXPECT_EQ(ExampleGroups().GroupCount, 3u);
}

TEST_F(Groups, AFailedSaveIsReportedAndLeavesThePreviousFile) {
  AddFrom({1});
  ASSERT_TRUE(SaveGroups(File("g.dat")));
  const std::vector<std::uint8_t> before = Bytes(File("g.dat"));
  // The temporary file cannot be created in a directory that does not exist.
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(SaveGroups(File("none/g.dat")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Problem opening the file\n");
  // A directory in the file's place cannot be replaced: the write is not counted.
  fs::create_directories(dir / "taken" / "inside");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(SaveGroups(File("taken")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Problem writing the file\n");
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
  // The save goes through a temporary file named after the target with .tmp added. When replacing
  // the target fails, that file has to be removed again.
  EXPECT_FALSE(fs::exists(File("taken.tmp")));
  EXPECT_EQ(Bytes(File("g.dat")), before);
}

// Digit key d stands for the zero-based group g = d - 1. A g above the group count is ignored;
// otherwise the selection is cleared first, and segments are classified only if there are at least
// two groups.
TEST_F(Groups, KeysOneTwoThreeWithNoGroupsAndWithOne) {
  Select({1, 2});
  HandleKey('2');
  EXPECT_EQ(Seg().SelectedCount, 2u) << "g = 1 is above the count 0: nothing happens";
  HandleKey('3');
  EXPECT_EQ(Seg().SelectedCount, 2u);
  HandleKey('1');
  EXPECT_EQ(Seg().SelectedCount, 0u) << "g = 0 is not above 0: everything is deselected";
  AddFrom({3});
  Select({1, 2});
  HandleKey('1');
  EXPECT_EQ(Seg().SelectedCount, 0u) << "no classification below two groups";
}

TEST_F(Groups, ColourMeansDecideWhateverTheShape) {
  AddFrom({0, 1});
  AddFrom({3, 4});
  AddFrom({6, 7});
  // Segment 2 takes the colour of group 1 (the mean of segments 3 and 4) but not its shape.
  SegmentFeatures& f = Seg().Features[2];
  // Row 1 of the table starts at FeatureCount. Segments 3 and 4 have 36 and 46 in feature 6, so
  // segment 2 gets 41 there, and 42 and 43 in the next two. f refers to the live features, so the
  // classifier sees these values.
  for (int k = 6; k <= 8; ++k) f[std::size_t(k)] = ExampleGroups().GroupMean[FeatureCount + std::size_t(k)];
  f[FeatureArea] = 1e6f;
  f[FeatureAspect] = 50.0f;
  EXPECT_EQ(ClassifySegment(Seg(), 2), 1u);
  // The answer is also kept in the table, where the test on a segment without a winner looks for a
  // stale value.
  EXPECT_EQ(ExampleGroups().NearestGroupResult, 1);
  // Key 2 selects the segments whose nearest group is group 1. This includes segment 2, which was
  // never part of that group's examples.
  HandleKey('2');
  EXPECT_TRUE(IsSelected(Seg(), 2));
  EXPECT_TRUE(IsSelected(Seg(), 3) && IsSelected(Seg(), 4));
  EXPECT_FALSE(IsSelected(Seg(), 0) || IsSelected(Seg(), 7));
}

TEST_F(Groups, AGroupWithRedVariance0IsNeverChosen) {
  // This has to come before AddFrom, which computes the group's statistics from the features as
  // they are at that moment.
  Seg().Features[0][FeatureRedMean] = 0;  // one segment: its variance is its value squared
  AddFrom({0});
  AddFrom({6, 7});
  ASSERT_EQ(ExampleGroups().GroupVariance[FeatureRedMean], 0.0f);
  // Changing the features of segments 6 and 7 here does not move group 1, whose mean and variance
  // were stored when it was added.
  for (std::uint32_t seg = 1; seg < 8; ++seg) {
    // Nearer to group 0 than to group 1 in every colour, only red differs from group 0.
    Seg().Features[seg][FeatureBlueMean] = Seg().Features[0][FeatureBlueMean];
    Seg().Features[seg][FeatureGreenMean] = Seg().Features[0][FeatureGreenMean];
    Seg().Features[seg][FeatureRedMean] = 1.0f;
    EXPECT_EQ(ClassifySegment(Seg(), seg), 1u) << seg;
  }
}

TEST_F(Groups, NoWinnerIsNoGroupNotTheLastAnswer) {
  AddFrom({1});
  AddFrom({5});
  // Leaves 1 as the last answer, so that a classifier which failed to reset it would be caught
  // below.
  ASSERT_EQ(ClassifySegment(Seg(), 5), 1u);
  // A distance computed from NaN is NaN and never compares as smaller, so neither group can win.
  Seg().Features[2][FeatureBlueMean] = std::numeric_limits<float>::quiet_NaN();
  // The return value and the stored result mark "no group" with different constants; compare each
  // with its own.
  EXPECT_EQ(ClassifySegment(Seg(), 2), NoGroupNumber);
  EXPECT_EQ(ExampleGroups().NearestGroupResult, NoGroup);
  shell.OpenPanels = {PanelKind::Inspect};
  Seg().CurrentSegment = 2;
  ShowGroup();
  EXPECT_EQ(InspectReadouts().GroupNr, "") << "Group Nr shows nothing rather than the previous number";
  Seg().CurrentSegment = 5;
  ShowGroup();
  // The readout shows the zero-based group number, the same one ClassifySegment returns, not the
  // digit of the key.
  EXPECT_EQ(InspectReadouts().GroupNr, "1");
}

TEST_F(Groups, TheMiddleClickSelectsTheClickedSegmentsGroupAndNoSegmentChangesNothing) {
  AddFrom({0, 1});
  AddFrom({6, 7});
  Select({3});
  // Segment numbers stay below the pixel count, so PixelCount itself serves as "no segment". It
  // must be caught before it is used as an index into the features.
  SelectGroupOfSegment(Seg(), Seg().PixelCount);
  EXPECT_EQ(Seg().SelectedCount, 1u) << "a click on no segment classifies nothing";
  SelectGroupOfSegment(Seg(), 7);
  EXPECT_TRUE(IsSelected(Seg(), 6) && IsSelected(Seg(), 7));
  EXPECT_FALSE(IsSelected(Seg(), 0));
}

TEST(GroupFile, DecodeChecksCountAndLengthFirst) {
  ExampleGroupTable t;
  t.GroupCount = 1;
  // All 20 rows are filled although only one group counts, so the size check below shows that
  // unused rows are not written: 1 + 34 + 34 = 69 floats, 276 bytes.
  t.GroupMean.assign(GroupCapacity * FeatureCount, 1.5f);
  t.GroupVariance.assign(GroupCapacity * FeatureCount, 2.5f);
  const std::vector<std::uint8_t> bytes = EncodeGroupFile(t);
  ASSERT_EQ(bytes.size(), 276u);
  const GroupFileContents c = DecodeGroupFile(bytes.data(), bytes.size());
  ASSERT_TRUE(c.Valid);
  EXPECT_EQ(c.GroupCount, 1u);
  // The decoded vectors hold only the rows present in the file, 34 values for one group, unlike
  // the table's capacity-sized ones.
  EXPECT_EQ(c.GroupMean, std::vector<float>(34, 1.5f));
  EXPECT_EQ(c.GroupVariance, std::vector<float>(34, 2.5f));
  // Three bytes can't hold even the count, so the length must be checked before the first float is
  // read.
  EXPECT_FALSE(DecodeGroupFile(bytes.data(), 3).Valid);
}

}  // namespace
