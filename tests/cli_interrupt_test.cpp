// tilvax-cli ended by SIGINT or SIGTERM while it writes an output: the half-written temporary
// file beside the output goes with it, and the program still ends by that signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/bmp_writer.h"
#include "tests/child_cli.h"
#include "tests/test_support.h"

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

bool HoldsATemporary(const std::string& folder) {
  for (const std::string& name : NamesIn(folder))
    if (name.starts_with(".")) return true;
  return false;
}

// Noise of 2000 x 2000 pixels: its label map and its render are 16 and 12 MB, long enough to
// write that a test can catch the program at it.
const std::string& LargeImage() {
  static const std::string path = [] {
    const std::string file = TempPath("interrupt_noise.bmp");
    std::vector<std::uint8_t> rows(std::size_t{3} * 2000 * 2000);
    std::mt19937 random(7);
    for (std::uint8_t& byte : rows) byte = std::uint8_t(random());
    WriteBmp24(file, rows.data(), 2000, 2000);
    return file;
  }();
  return path;
}

// Stops the child as soon as one of its temporary files shows in `folder`; false when it
// finished without being caught.
bool StopWhileWriting(const ChildCli& child, const std::string& folder) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    int raw = 0;
    if (HoldsATemporary(folder)) {
      kill(child.Pid(), SIGSTOP);
      // Held only once it has stopped: until then it may still finish the write.
      if (waitpid(child.Pid(), &raw, WUNTRACED) != child.Pid() || !WIFSTOPPED(raw)) return false;
      if (HoldsATemporary(folder)) return true;
      kill(child.Pid(), SIGCONT);
    }
    if (waitpid(child.Pid(), &raw, WNOHANG) == child.Pid()) return false;  // it finished
  }
  return false;
}

TEST(CliInterrupt, ASignalDuringAWriteLeavesNoTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string folder = TempPath("interrupted_" + std::to_string(signal));
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      ChildCli child({"segment", LargeImage(), "--fraction", "0.5", "--labels", folder + "/labels.bin", "--render",
                      folder + "/render.bmp"},
                     {});
      caught = StopWhileWriting(child, folder);
      if (!caught) continue;
      kill(child.Pid(), signal);
      kill(child.Pid(), SIGCONT);
      const ChildRun run = child.Wait();
      EXPECT_EQ(run.Signal, signal) << run.Err;
      EXPECT_FALSE(HoldsATemporary(folder)) << "signal " << signal << " left a temporary file";
    }
    EXPECT_TRUE(caught) << "the program was never caught writing";
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
