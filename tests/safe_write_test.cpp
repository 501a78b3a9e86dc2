// Output files: a failed write keeps what was there, whatever kind of file the target is.
#include "base/safe_write.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "document/bmp_writer.h"
#include "tests/file_size_limit.h"
#include "tests/test_support.h"

namespace {

// A fresh empty directory of its own, so a left-over temporary file would show.
struct ScratchDir {
  std::string Path;
  explicit ScratchDir(const std::string& name) : Path(TempPath(name)) {
    std::system(("rm -rf '" + Path + "'").c_str());
    mkdir(Path.c_str(), 0755);
  }
  ~ScratchDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(Path.c_str())) {
      while (const dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(dir);
    }
    return names;
  }
};

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::vector<std::uint8_t> Rows(3 * 200 * 200, 0x40);

TEST(SafeWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  ScratchDir dir("safe_write_full");
  const std::string target = dir / "out.bmp";
  WriteText(target, "old content");
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteBmp24(target, Rows.data(), 200, 200));
  }
  EXPECT_EQ(ReadWholeFile(target), "old content");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bmp"});
}

TEST(SafeWrite, AWriterThatGivesUpChangesNothing) {
  ScratchDir dir("safe_write_gives_up");
  const std::string target = dir / "table.txt";
  WriteText(target, "old");
  const auto givesUp = [](std::FILE* out) {
    std::fputs("half a table", out);
    return false;
  };
  EXPECT_EQ(WriteFileSafely(target, givesUp), WriteOutcome::NotWritten);
  EXPECT_EQ(WriteFileSafely(dir / "new.txt", givesUp), WriteOutcome::NotWritten);
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"table.txt"});
}

TEST(SafeWrite, AReplacedFileKeepsItsPermissionsAndASymlinkKeepsPointingAtIt) {
  ScratchDir dir("safe_write_link");
  const std::string target = dir / "real.htm", link = dir / "link.htm";
  WriteText(target, "old");
  chmod(target.c_str(), 0640);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(WriteFileSafely(link, "new"), WriteOutcome::Written);
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(WriteFileSafely(dir / "missing-dir/x.htm", "x"), WriteOutcome::NotOpened);
}

TEST(SafeWrite, AFullDeviceBehindASymlinkReportsTheFailureAndKeepsTheLink) {
  ScratchDir dir("safe_write_device");
  const std::string link = dir / "render.bmp";
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  EXPECT_FALSE(WriteBmp24(link, Rows.data(), 200, 200));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0) << "the link was removed";
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The reader goes away without reading: the write fails with a broken pipe, and the FIFO,
// which cannot be replaced by renaming, must still be there.
TEST(SafeWrite, AFifoWhoseReaderLeavesStaysAFifo) {
  ScratchDir dir("safe_write_fifo");
  const std::string fifo = dir / "render.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  void (*oldHandler)(int) = std::signal(SIGPIPE, SIG_IGN);
  std::thread reader([&fifo] {
    std::FILE* in = std::fopen(fifo.c_str(), "rb");
    if (in != nullptr) std::fclose(in);
  });
  EXPECT_FALSE(WriteBmp24(fifo, Rows.data(), 200, 200));
  reader.join();
  std::signal(SIGPIPE, oldHandler);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << "the FIFO was removed";
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Through a link, so that a writer that removes its target on failure takes the link and
// never the machine's device node.
TEST(SafeWrite, TheCliLeavesADeviceAndReportsTheFailureOfEveryOutput) {
  ScratchDir dir("safe_write_cli");
  const std::string image = dir / "in.bmp", device = dir / "full";
  ASSERT_TRUE(WriteBmp24(image, Rows.data(), 10, 10));
  ASSERT_EQ(symlink("/dev/full", device.c_str()), 0);
  for (const char* option : {"--render", "--features", "--labels", "--topology", "--html", "--svg"}) {
    const CliRun run = RunCli("segment " + image + " " + option + " " + device);
    EXPECT_EQ(run.Status, 2) << option;
    EXPECT_NE(run.Err.find("cannot write " + device), std::string::npos) << option << ": " << run.Err;
    struct stat st {};
    ASSERT_EQ(lstat(device.c_str(), &st), 0) << option << ": the link was removed";
    ASSERT_EQ(stat(device.c_str(), &st), 0) << option;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << option;
  }
}

// Every name the file system takes can be written: the temporary name beside it stays short
// whatever the length of the target's, also where the cut falls inside a character.
TEST(SafeWrite, NamesUpToTheLongestLegalOneAreWritten) {
  ScratchDir dir("safe_write_long");
  const std::string twoByteLetter = "\xC3\xA9";  // U+00E9
  std::vector<std::string> names;
  for (const std::size_t length : {1u, 200u, 243u, 244u, 250u, 254u, 255u}) names.push_back(std::string(length, 'n'));
  std::string accents;
  while (accents.size() + 2 <= 255) accents += twoByteLetter;
  names.push_back("a" + accents);  // 255 bytes, a multi-byte character at every odd offset
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 255u);
    EXPECT_EQ(WriteFileSafely(dir / name, name.substr(0, 3)), WriteOutcome::Written) << name.size() << " bytes";
    EXPECT_EQ(ReadWholeFile(dir / name), name.substr(0, 3)) << name.size() << " bytes";
    EXPECT_EQ(WriteFileSafely(dir / name, "again"), WriteOutcome::Written) << "over an existing file";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name}) << "a temporary file was left";
    std::remove((dir / name).c_str());
  }
}

// A link given as an output keeps being a link: what it names is written (and created, when
// its folder exists), through any chain of links; a link that leads nowhere writable, or
// round in a circle, is refused and stays as it was.
TEST(SafeWrite, ALinkIsFollowedToTheFileItNamesAndNeverReplaced) {
  ScratchDir dir("safe_write_links");
  mkdir((dir / "sub").c_str(), 0755);
  const struct {
    const char* Link;
    const char* Points;    // where the link points, relative to its own folder
    const char* Written;   // the file that must receive the bytes, or "" for a refusal
  } cases[] = {
      {"dangling.txt", "new.txt", "new.txt"},
      {"into-sub.txt", "sub/deeper.txt", "sub/deeper.txt"},
      {"absolute.txt", "ABS/sub/abs.txt", "sub/abs.txt"},
      {"chain.txt", "dangling.txt", "new.txt"},
      {"sub/up.txt", "../up-target.txt", "up-target.txt"},
      {"no-folder.txt", "missing/file.txt", ""},
      {"loop-a.txt", "loop-b.txt", ""},
      {"loop-b.txt", "loop-a.txt", ""},
  };
  for (const auto& c : cases) {
    std::string points = c.Points;
    if (points.starts_with("ABS/")) points = dir.Path + points.substr(3);
    ASSERT_EQ(symlink(points.c_str(), (dir / c.Link).c_str()), 0) << c.Link;
  }
  for (const auto& c : cases) {
    const std::string content = std::string("through ") + c.Link;
    const WriteOutcome outcome = WriteFileSafely(dir / c.Link, content);
    if (*c.Written) {
      EXPECT_EQ(outcome, WriteOutcome::Written) << c.Link;
      EXPECT_EQ(ReadWholeFile(dir / c.Written), content) << c.Link;
    } else {
      EXPECT_EQ(outcome, WriteOutcome::NotOpened) << c.Link;
    }
    struct stat st {};
    ASSERT_EQ(lstat((dir / c.Link).c_str(), &st), 0) << c.Link << " was removed";
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.Link << " was replaced";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "a folder was made";
  for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".tvx"), std::string::npos) << name << " was left";
}

// A name for one of this process's own descriptors that is closed leads nowhere: it is
// refused, and the link to it is not turned into a file (as /dev/stdout once was, with the
// standard output closed).
TEST(SafeWrite, ALinkToAClosedStreamIsRefusedAndStays) {
  ScratchDir dir("safe_write_closed_stream");
  const std::string image = dir / "in.bmp", link = dir / "stdout-link";
  ASSERT_TRUE(WriteBmp24(image, Rows.data(), 10, 10));
  ASSERT_EQ(symlink("/proc/self/fd/1", link.c_str()), 0);
  for (const char* option : {"--features", "--render", "--svg"}) {
    const std::string command = std::string("'") + TILVAX_CLI + "' segment '" + image + "' " + option + " '" + link +
                                "' >&- 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << option;
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << option << ": the link was removed";
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << option << ": the link was replaced by a file";
  }
}

// A stream that leads to a regular file is continued, not replaced: the shell's redirection
// keeps working and the content arrives after what was printed before.
TEST(SafeWrite, StandardOutputIsWrittenInPlace) {
  const std::string image = TempPath("safe_write_stdout.bmp"), out = TempPath("safe_write_stdout.txt");
  ASSERT_TRUE(WriteBmp24(image, Rows.data(), 10, 10));
  const std::string command = std::string("'") + TILVAX_CLI + "' segment '" + image +
                              "' --topology /dev/stdout >'" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = ReadWholeFile(out);
  EXPECT_NE(text.find("0 100 1\n"), std::string::npos) << text;
  std::remove(image.c_str());
  std::remove(out.c_str());
}

}  // namespace
