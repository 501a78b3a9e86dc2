/*
 * Counts finished images and writes the run's progress to standard error, as one rewritten line on
 * a terminal or as a line per image elsewhere. Finished updates the counts before it builds any
 * text, and End closes the output. lineShown_ records whether an unfinished terminal line is
 * standing, which decides if it must be cleared or ended first. There is no locking, so calls must
 * not overlap.
 */
#include "tools/cli/batch_progress.h"

#include <cmath>
#include <cstdio>

// Rounded before it is split, so 59.6 gives "1:00" and not "0:60"; negative times count as 0.
std::string ClockText(double seconds) {
  const long long whole = std::llround(std::max(0.0, seconds));
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

BatchProgress::BatchProgress(std::size_t total, std::size_t done, bool quiet, bool terminal)
    : total_(total), done_(done), doneBefore_(done), quiet_(quiet), terminal_(terminal) {
  if (!quiet_ && terminal_) Print(Line());
}

std::string BatchProgress::Line() const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Images done before this run are left out of the rate. With 50 of 100 done earlier and 60 now
  // after 20 s, the rate is 0.5/s and 40 / 0.5 leaves "1:20".
  const std::size_t here = done_ - doneBefore_;
  const double rate = elapsed > 0 ? double(here) / elapsed : 0;
  char text[256];
  std::snprintf(text, sizeof text, "batch: %zu/%zu images, %.1f/s, %s elapsed, %s left, %zu failed", done_, total_, rate,
                ClockText(elapsed).c_str(), rate > 0 ? ClockText(double(total_ - done_) / rate).c_str() : "?:??",
                failed_);
  return text;
}

void BatchProgress::Print(const std::string& text) {
  // The terminal's line is cleared first, so that a message does not run into it.
  if (terminal_ && lineShown_) std::fputs("\r\033[K", stderr);
  std::fputs(text.c_str(), stderr);
  // back() needs a text that is not empty, which both callers see to.
  lineShown_ = terminal_ && text.back() != '\n';
}

void BatchProgress::Finished(const std::string& path, const std::string& failure, double seconds,
                             const std::vector<std::string>& messages) {
  ++done_;
  if (!failure.empty()) ++failed_;
  std::string text;
  // A log's line of the image says its failure; the run's line that said it alone goes.
  const bool perImageLine = !quiet_ && !terminal_;
  for (const std::string& message : messages)
    if (!perImageLine || failure.empty() || !message.ends_with(": " + failure)) text += message + '\n';
  if (quiet_ || terminal_) {
    // The run's own lines name what failed; a failure without one gets a line here.
    if (!failure.empty() && messages.empty()) text += "batch: " + path + ": " + failure + '\n';
    if (!quiet_) text += Line();
  } else {
    char line[64];
    std::snprintf(line, sizeof line, "batch: %zu/%zu ", done_, total_);
    char time[32];
    std::snprintf(time, sizeof time, " (%.3f s)", seconds);
    text += line + path + (failure.empty() ? ": ok" : ": " + failure) + time + '\n';
  }
  if (!text.empty()) Print(text);
}

void BatchProgress::End(const std::string& closing) {
  std::string text;
  // Moves off the progress line, so the closing words or the shell's prompt start on a fresh one.
  if (lineShown_) text += '\n';
  lineShown_ = false;
  if (!quiet_) text += closing + '\n';
  if (!text.empty()) std::fputs(text.c_str(), stderr);
}
