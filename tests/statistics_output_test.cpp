// Writing the report file: when, where, and what a failure does.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "analysis/statistics.h"
#include "analysis/statistics_report.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "operations/statistics_output.h"
#include "tests/report_fixture.h"

namespace {

// Gives every test an image path and no report beside it, so that a report found later was written
// by the test. The button flag lives in the session, which is not part of the fixture, and is
// therefore cleared both before and after.
class ReportOutput : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    Session().ViewLeftButtonHeld = false;
    doc.PathName = TempPath("cells.bmp");
    std::remove(ReportPath().c_str());
  }
  void TearDown() override {
    Session().ViewLeftButtonHeld = false;
    std::remove(ReportPath().c_str());
    ReportTest::TearDown();
  }
  // Built from PathName at each call, so a test that changes the image's path also changes which
  // report is looked for and removed in TearDown.
  std::string ReportPath() const { return doc.PathName + ".txt"; }
  bool ReportExists() const { return std::filesystem::exists(ReportPath()); }
  // The text reads the stored means and variances, so these are computed first for the present
  // selection.
  std::string ExpectedText() {
    ComputeSelectionStatistics(Seg());
    return StatisticsReportText(Seg());
  }
};

TEST_F(ReportOutput, SwitchingOutputFileOnWritesTheReportBesideTheImage) {
  Select({3, 7});
  SetOutputFile(true);
  EXPECT_TRUE(AppSettings().OutputFile);
  EXPECT_EQ(ReadWholeFile(ReportPath()), ExpectedText());
  EXPECT_TRUE(shell.Messages.empty());
}

// Both ways to the file are checked, a render with the option on and a direct call. The direct
// call must say that nothing was selected and must not leave an empty file behind.
TEST_F(ReportOutput, NothingSelectedCreatesNoFile) {
  SetOutputFile(true);
  ShowDisplay(Seg());
  EXPECT_FALSE(ReportExists());
  EXPECT_EQ(WriteReportFile(Seg(), ReportPath()), ReportOutcome::NothingSelected);
  EXPECT_FALSE(ReportExists());
}

TEST_F(ReportOutput, SwitchingItOffWritesNothing) {
  Select({1});
  SetOutputFile(false);
  EXPECT_FALSE(ReportExists());
}

// A render writes only if the option is on and neither the mouse button nor the trackbar is held,
// so a drag does not write the file at each step.
TEST_F(ReportOutput, RendersRewriteItOnlyOutsideDragsWithOutputFileOn) {
  Select({2, 4});
  const struct {
    bool OutputFile, ButtonHeld, TrackbarDragged, Writes;
  } cases[] = {
      {true, false, false, true}, {true, true, false, false}, {true, false, true, false}, {false, false, false, false}};
  for (const auto& c : cases) {
    // The first row writes a report, which would otherwise still be there for the rows that expect
    // none.
    std::remove(ReportPath().c_str());
    AppSettings().OutputFile = c.OutputFile;
    Session().ViewLeftButtonHeld = c.ButtonHeld;
    AppSettings().DragPreview = c.TrackbarDragged;
    ShowDisplay(Seg());
    EXPECT_EQ(ReportExists(), c.Writes) << c.OutputFile << c.ButtonHeld << c.TrackbarDragged;
  }
}

TEST_F(ReportOutput, EachWriteReplacesTheWholeFile) {
  { std::ofstream(ReportPath()) << std::string(5000, 'x'); }
  // The 5000 characters already in the file are longer than the new report, so writing over them
  // without truncating would leave a tail of x behind.
  Select({6});
  AppSettings().OutputFile = true;
  ShowDisplay(Seg());
  EXPECT_EQ(ReadWholeFile(ReportPath()), ExpectedText());
}

TEST_F(ReportOutput, AnUnwritableDirectoryShowsOneBoxAndSwitchesOutputFileOff) {
  // A directory that is a plain file cannot hold the report, whoever runs the test.
  const std::string notADirectory = TempPath("plain_file");
  { std::ofstream(notADirectory) << "x"; }
  doc.PathName = notADirectory + "/cells.bmp";
  // The Inspect panel must count as open for its refresh to be recorded below.
  shell.OpenPanels = {PanelKind::Inspect};
  Select({3, 7});
  SetOutputFile(true);
  ASSERT_EQ(shell.Messages.size(), 1u);
  EXPECT_EQ(shell.Messages[0].Text, "The file could not be opened   \n\n");
  EXPECT_EQ(shell.Messages[0].Caption, "File Open error !");
  EXPECT_FALSE(AppSettings().OutputFile);
  EXPECT_NE(std::find(shell.Refreshes.begin(), shell.Refreshes.end(), PanelKind::Inspect), shell.Refreshes.end())
      << "the checkbox unticks";
  // The failure has switched the option off, so these renders do not try the file again. If it
  // stayed on, every render would bring another box.
  for (int frame = 0; frame < 5; ++frame) ShowDisplay(Seg());
  EXPECT_EQ(shell.Messages.size(), 1u) << "no box per render";
  std::remove(notADirectory.c_str());
}

// Opening /dev/full succeeds and only writing to it fails, with no space left. As output is
// buffered, the error may appear only at the flush or close, so a check of the open alone would
// miss it.
TEST_F(ReportOutput, AFullDeviceIsReportedNotIgnored) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  Select({3, 7});
  EXPECT_EQ(WriteReportFile(Seg(), "/dev/full"), ReportOutcome::Failed);
  // The same through the document's own report name.
  std::filesystem::create_symlink("/dev/full", ReportPath());
  // The report name is now a link to the device, so the ordinary path meets the same failure.
  // TearDown removes the link, not the device.
  SetOutputFile(true);
  EXPECT_EQ(shell.Messages.size(), 1u);
  EXPECT_FALSE(AppSettings().OutputFile);
}

TEST_F(ReportOutput, AnImageWithoutAFileGetsTheBoxInsteadOfAStrayFile) {
  // With no path the report name would be just ".txt" in the working directory, which is the file
  // the last check looks for.
  doc.PathName.clear();
  Select({1});
  SetOutputFile(true);
  EXPECT_EQ(shell.Messages.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(".txt"));
}

// Restores the C library's locale however the test ends.
struct LocaleGuard {
  // A null locale only asks for the current name. The result is copied because a later setlocale
  // call may overwrite the string it points to.
  std::string Saved = std::setlocale(LC_ALL, nullptr);
  ~LocaleGuard() { std::setlocale(LC_ALL, Saved.c_str()); }
};

TEST_F(ReportOutput, TheFileReadsTheSameUnderADecimalCommaLocale) {
  Seg().Features[3][FeatureBlueMean] = 1.5f;
  Seg().Features[7][FeatureBlueMean] = 2.25e-3f;
  Select({3, 7});
  // Written before the locale changes, this report is the reference for the second one.
  ASSERT_EQ(WriteReportFile(Seg(), ReportPath()), ReportOutcome::Written);
  const std::string inC = ReadWholeFile(ReportPath());
  // Must be created before the loop, since any successful setlocale there changes the whole
  // process, even if that locale turns out not to use a comma.
  LocaleGuard guard;
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8"})
    if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
      found = name;
      break;
    }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed (tools/install-deps.sh generates de_DE.UTF-8)";
  // Proves that printf itself now writes a comma. Otherwise equal files would say nothing about
  // the report's independence from the locale.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale is active";
  ASSERT_EQ(WriteReportFile(Seg(), ReportPath()), ReportOutcome::Written);
  const std::string inLocale = ReadWholeFile(ReportPath());
  EXPECT_EQ(inLocale, inC) << found;
  EXPECT_NE(inLocale.find("1.500000e+00"), std::string::npos) << inLocale;
}

}  // namespace
