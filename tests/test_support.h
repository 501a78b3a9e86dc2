// Helpers shared by the tests: a recording shell, documents that clear the current one, the
// command-line tool run as a process and temporary files. The pictures are in image_kit.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/current_document.h"
#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "model/shell.h"

// Installs hooks that record every call; uninstalls them when it goes out of scope.
struct RecordingShell {
  struct Message { std::string Text, Caption; };
  std::vector<Message> Messages;
  int ToolPanelOpenings = 0;
  int Repaints = 0;
  std::vector<PanelKind> Refreshes;
  std::vector<PanelKind> OpenPanels;  // what IsPanelOpen answers true for
  std::vector<std::uint8_t> Clipboard;
  std::string ClipboardText;
  int TrackbarPosition = -1;
  std::vector<bool> PanelVisibility;  // each ShowAllPanels call
  std::vector<std::string> Statuses;  // status-bar lines, in order
  std::vector<AnalysisPhase> Phases;

  RecordingShell();
  ~RecordingShell();
  RecordingShell(const RecordingShell&) = delete;
  RecordingShell& operator=(const RecordingShell&) = delete;
};

// A document that stops being the current one when it goes, as a window's does when the
// window closes (destroying a bare CTilvaxDoc leaves CurrentDocument as it was). Tests use
// it for every document they may make current.
struct ClosingDoc : CTilvaxDoc {
  ClosingDoc() = default;
  ~ClosingDoc() {
    if (CurrentDocument == this) CurrentDocument = nullptr;
  }
  ClosingDoc(const ClosingDoc&) = delete;
  ClosingDoc& operator=(const ClosingDoc&) = delete;
};

// A document the panels act on from its creation, as a window's document is once the user
// has touched it.
struct CurrentDoc : ClosingDoc {
  CurrentDoc() { CurrentDocument = this; }
};

std::string TestDataPath(const std::string& name);

// Runs the real tilvax-cli with a shell-quoted argument string and collects its output.
struct CliRun {
  int Status = -1;
  std::string Out, Err;
};
CliRun RunCli(const std::string& arguments);
// text as one shell word, whatever quotes it holds.
std::string ShellQuoted(const std::string& text);
// The whole content of a file, or empty.
std::string ReadWholeFile(const std::string& path);
// This process's own folder in the test temp directory, removed when the process ends.
std::string TempFolder();
// A file name in that folder.
std::string TempPath(const std::string& name);
// Writes bytes to a fresh file of that name in the folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
