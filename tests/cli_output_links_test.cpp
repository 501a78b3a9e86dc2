// Every file tilvax-cli writes, named through a link that does not lead to a file yet: the
// link stays a link and the file it names is created with the output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/bmp_writer.h"
#include "tests/test_support.h"

namespace {

// Creates one dangling symbolic link per output option, writes through all of them in a single
// segment run, then checks both ends of each link. The link must still be a link, and the file it
// names must now exist with content. Both loops derive the names from the option text, so they
// have to build them alike.
TEST(CliOutputLinks, EveryOutputThroughADanglingLinkCreatesTheFileItNames) {
  const std::string folder = TempPath("output_links/");
  // A link left by an earlier run would make symlink fail, and a leftover .out file would keep the
  // new link from dangling.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::uint8_t> rows(std::size_t{3} * 8 * 8);
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = std::uint8_t(k % 9 < 4 ? 30 : 220);
  const std::string image = folder + "in.bmp";
  ASSERT_TRUE(WriteBmp24(image, rows.data(), 8, 8));
  const char* const options[] = {"--features", "--labels", "--topology", "--render",     "--html",
                                 "--svg",      "--report", "--write-image", "--save-groups"};
  std::string arguments = "segment " + ShellQuoted(image) + " --fraction 0.5 --select area:over:0 --add-group";
  for (const std::string option : options) {
    const std::string link = folder + option.substr(2) + ".link";
    // The bare target name resolves from the link's own folder, so features.link leads to
    // features.out beside it.
    ASSERT_EQ(symlink((option.substr(2) + ".out").c_str(), link.c_str()), 0);
    arguments += " " + option + " " + ShellQuoted(link);
  }
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const std::string option : options) {
    const std::string link = folder + option.substr(2) + ".link", written = folder + option.substr(2) + ".out";
    struct stat st {};
    // lstat examines the link itself; stat would follow it and hide a replacement.
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << option << ": the link was removed";
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << option << ": the link was replaced by a file";
    ASSERT_EQ(stat(written.c_str(), &st), 0) << option << ": nothing was written where the link points";
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_size > 0) << option;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
