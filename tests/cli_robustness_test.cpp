// tilvax-cli with careless arguments and a lost standard output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// Runs tilvax-cli on a small, evenly grey image and judges it by exit status and error text: 2
// when standard output cannot be written, 1 when an argument is refused. The fixture writes the
// image before each test and removes it afterwards. Commands that need shell redirection go
// through ExitStatus, the others through RunCli.
struct CliRobustness : testing::Test {
  std::string Image = TempPath("cli_robust.bmp");
  void SetUp() override {
    ASSERT_TRUE(WriteGreyBmp(Image, 4, 4, [](std::uint32_t, std::uint32_t) { return std::uint8_t(90); }));
  }
  void TearDown() override { std::remove(Image.c_str()); }
};

int ExitStatus(const std::string& command) {
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. An end by signal becomes -1, which
  // matches none of the expected codes.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(CliRobustness, LostStandardOutputExitsWithTwo) {
  const std::string cli = std::string("'") + TILVAX_CLI + "' ";
  // /dev/full can be opened but fails every write for lack of space. Buffered output may meet that
  // error only when flushed, so the exit status has to take the flush into account.
  EXPECT_EQ(ExitStatus(cli + "info '" + Image + "' >/dev/full 2>/dev/null"), 2);
  EXPECT_EQ(ExitStatus(cli + "segment '" + Image + "' >/dev/full 2>/dev/null"), 2);
  EXPECT_EQ(ExitStatus(cli + "info '" + Image + "' >&- 2>/dev/null"), 2) << "closed standard output";
  // The same command with a working output gives 0, which ties the 2 above to the lost output.
  EXPECT_EQ(ExitStatus(cli + "info '" + Image + "' >/dev/null"), 0);
  EXPECT_EQ(ExitStatus(cli + "--version >/dev/full 2>/dev/null"), 2);
  EXPECT_EQ(ExitStatus(cli + "--version >&- 2>/dev/null"), 2) << "closed standard output";
  EXPECT_EQ(ExitStatus(cli + "--version >/dev/null"), 0);
  const std::string err = TempPath("cli_robust_err.txt");
  ExitStatus(cli + "info '" + Image + "' >/dev/full 2>'" + err + "'");
  EXPECT_NE(ReadWholeFile(err).find("could not be written"), std::string::npos) << ReadWholeFile(err);
  std::remove(err.c_str());
}

TEST_F(CliRobustness, AnOptionIsNeverTakenAsAFileName) {
  const std::string fileNamedRender = TempPath("--render");
  for (const std::string option : {"--features", "--labels", "--topology", "--render", "--html", "--svg"}) {
    // The option is followed directly by --render, which a careless parser would take as its file
    // name.
    const CliRun run = RunCli("segment '" + Image + "' " + option + " --render " + TempPath("cli_robust_out.bmp"));
    EXPECT_EQ(run.Status, 1) << option;
    EXPECT_NE(run.Err.find(option + " needs a file name"), std::string::npos) << run.Err;
  }
  struct stat st {};
  // A relative name, because a bare --render taken as a file would land in the working directory.
  EXPECT_NE(stat("--render", &st), 0) << "a file called --render was created";
  // A name that starts with "--" can still be given with "=".
  EXPECT_EQ(RunCli("segment '" + Image + "' --features=" + fileNamedRender).Status, 0);
  EXPECT_EQ(stat(fileNamedRender.c_str(), &st), 0);
  std::remove(fileNamedRender.c_str());
  std::remove(TempPath("cli_robust_out.bmp").c_str());
}

TEST_F(CliRobustness, NumbersInRangeAreTakenAndLimitsAreNamed) {
  // 1e-50 is too small for a float but fits a double, while 1e400 overflows even a double. The
  // blur limit of 1e6 is itself accepted.
  const struct {
    const char* Args;
    int Status;
    const char* Message;  // part of the error, for refusals
  } cases[] = {
      {"--fraction 1e-50", 0, ""},
      {"--fraction 0.0000001", 0, ""},
      {"--fraction 1e400", 1, "a number from 0 to 1"},
      {"--fraction 1.5", 1, "a number from 0 to 1"},
      {"--blur 1e6", 0, ""},
      {"--blur 2e6", 1, "a scale from 0 to 1000000"},
      {"--blur -1", 1, "a scale from 0 to 1000000"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("segment '" + Image + "' " + c.Args);
    EXPECT_EQ(run.Status, c.Status) << c.Args << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Args << ": " << run.Err;
  }
}

}  // namespace
