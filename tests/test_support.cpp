/*
 * Puts a recorder in place of the program's user interface and gives tests files and processes to
 * work with. The recorder's hooks write into its own fields, or answer from them, for as long as
 * it lives. The file helpers build on one folder per process, and the command runner passes its
 * output through files there and reads them back whole.
 */
#include "tests/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

RecordingShell::RecordingShell() {
  ShellHooks hooks;
  // Each hook captures this, so the recorder must stay at one address while its hooks are
  // installed.
  hooks.ShowMessage = [this](const std::string& text, const std::string& caption) {
    Messages.push_back({text, caption});
  };
  hooks.OpenToolPanels = [this] { ++ToolPanelOpenings; };
  hooks.RepaintViews = [this](CTilvaxDoc*) { ++Repaints; };
  hooks.AnalysisProgress = [this](AnalysisPhase phase) { Phases.push_back(phase); };
  hooks.IsPanelOpen = [this](PanelKind kind) {
    return std::find(OpenPanels.begin(), OpenPanels.end(), kind) != OpenPanels.end();
  };
  hooks.RefreshPanel = [this](PanelKind kind) { Refreshes.push_back(kind); };
  hooks.ReadClipboardBitmap = [this] { return Clipboard; };
  hooks.WriteClipboardText = [this](const std::string& text) { ClipboardText = text; };
  hooks.OpenPanel = [this](PanelKind kind) {
    // Opening a panel twice leaves one entry, and IsPanelOpen answers true from then on.
    if (std::find(OpenPanels.begin(), OpenPanels.end(), kind) == OpenPanels.end()) OpenPanels.push_back(kind);
  };
  hooks.SetTrackbarPosition = [this](int position) { TrackbarPosition = position; };
  hooks.ShowAllPanels = [this](bool visible) { PanelVisibility.push_back(visible); };
  hooks.ShowStatus = [this](const std::string& text) { Statuses.push_back(text); };
  InstallShell(std::move(hooks));
}

// Empty hooks replace the lambdas, which would otherwise point into a destroyed object.
RecordingShell::~RecordingShell() { InstallShell(ShellHooks{}); }

std::string TestDataPath(const std::string& name) { return std::string(TILVAX_TEST_DATA) + "/" + name; }

namespace {

// The folder a test process writes its files into; it goes, with everything in it, when the
// process ends, so runs leave nothing behind in the system's temporary directory.
struct ProcessTempFolder {
  // The process id keeps test programs that run at the same time out of each other's files.
  std::string Path = testing::TempDir() + "tilvax_" + std::to_string(getpid()) + "/";
  ProcessTempFolder() { std::filesystem::create_directories(Path); }
  ~ProcessTempFolder() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

}  // namespace

std::string TempFolder() {
  // Created on the first call and destroyed at normal process exit.
  static const ProcessTempFolder folder;
  return folder.Path;
}

std::string TempPath(const std::string& name) { return TempFolder() + "tilvax_" + name; }

std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = TempPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Through the stream buffer in one go: a character at a time took seconds for the
  // quarter-gigabyte exports of noise.
  std::ostringstream text;
  // A file that can't be opened skips this and gives an empty string.
  if (in) text << in.rdbuf();
  return std::move(text).str();
}

CliRun RunCli(const std::string& arguments) {
  const std::string out = TempPath("cli_out.txt"), err = TempPath("cli_err.txt");
  const std::string command = std::string("'") + TILVAX_CLI + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  CliRun run;
  // system() returns a wait status: exit code 3 is unpacked to 3, while a shell that didn't exit
  // normally gives -1.
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.Out = ReadWholeFile(out);
  run.Err = ReadWholeFile(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted(1, '\'');
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quoted part, adds an escaped quote and reopens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}
