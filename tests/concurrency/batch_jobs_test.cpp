// tilvax-cli batch with as many jobs as images and the program's own outputs on: the images
// analysed and written at once on their threads give the tables and files of one job, byte
// for byte. In the ThreadSanitizer build the program itself is instrumented, and a race it
// reports makes the run fail. The images are BMP files and the render a BMP, which the program
// reads and writes itself: libvips, which the other formats go through, synchronises its own
// threads in ways ThreadSanitizer does not see, and is slow under it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file the run wrote but summary.csv, whose seconds differ from run to run.
std::map<std::string, std::string> Written(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != "summary.csv")
      files[fs::relative(e.path(), dir).string()] = ReadAll(e.path());
  return files;
}

struct BatchRun {
  int Status = -1;
  std::string Err;
};

BatchRun Batch(const fs::path& out, int jobs) {
  const std::string data = TILVAX_TEST_DATA;
  const fs::path err = out.string() + ".err";
  const std::string command = std::string(TILVAX_CLI) + " batch " + data + "/astronaut.bmp " + data + "/chelsea.bmp " +
                              data + "/coffee.bmp --out " + out.string() + " --jobs " + std::to_string(jobs) +
                              " --fraction 0.4 --select area:over:30 --svg '{stem}.svg' --html '{stem}.htm'"
                              " --geojson '{stem}.geojson' --render '{stem}.bmp'"
                              " --report '{stem}.txt' --features '{stem}.csv' --topology '{stem}.top' 2> " +
                              err.string();
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(err)};
}

TEST(BatchJobs, ThreeImagesOnThreeJobsWriteWhatOneJobWrites) {
  const fs::path dir = fs::path(testing::TempDir()) / ("tilvax_batch_jobs_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const BatchRun one = Batch(dir / "one", 1), three = Batch(dir / "three", 3);
  EXPECT_EQ(one.Status, 0) << one.Err;
  EXPECT_EQ(three.Status, 0) << three.Err;
  EXPECT_EQ(three.Err.find("ThreadSanitizer"), std::string::npos) << three.Err;
  const std::map<std::string, std::string> written = Written(dir / "one");
  EXPECT_EQ(written.size(), 22u);  // seven outputs of each image and features.csv
  EXPECT_GT(written.at("features.csv").size(), 10000u);
  EXPECT_EQ(Written(dir / "three"), written);
  fs::remove_all(dir);
}

}  // namespace
