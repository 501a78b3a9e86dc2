// What `batch` shows on standard error while it runs. On a terminal one line, rewritten after
// each image: done/total, images per second, elapsed and remaining time, failures so far.
// Elsewhere (a log file, a pipe) one line per finished image. Quiet shows neither; the lines
// that name a failure or carry a message of the run are shown in every case.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class BatchProgress {
 public:
  // `done` images of `total` were finished before this run began (--resume).
  BatchProgress(std::size_t total, std::size_t done, bool quiet, bool terminal);
  void Finished(const std::string& path, const std::string& failure, double seconds,
                const std::vector<std::string>& messages);
  // The terminal's line ends; the last words of the run.
  void End(const std::string& closing);

 private:
  std::string Line() const;
  void Print(const std::string& text);

  std::size_t total_, done_, doneBefore_, failed_ = 0;
  bool quiet_, terminal_, lineShown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "1:05" or "1:02:03".
std::string ClockText(double seconds);
