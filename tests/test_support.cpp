#include "tests/test_support.h"

#include <algorithm>

RecordingShell::RecordingShell() {
  ShellHooks hooks;
  hooks.ShowMessage = [this](const std::string& text, const std::string& caption) {
    Messages.push_back({text, caption});
  };
  hooks.OpenToolPanels = [this] { ++ToolPanelOpenings; };
  hooks.RepaintViews = [this](CTilvaxDoc*) { ++Repaints; };
  hooks.IsPanelOpen = [this](PanelKind kind) {
    return std::find(OpenPanels.begin(), OpenPanels.end(), kind) != OpenPanels.end();
  };
  hooks.RefreshPanel = [this](PanelKind kind) { Refreshes.push_back(kind); };
  hooks.ReadClipboardBitmap = [this] { return Clipboard; };
  hooks.WriteClipboardText = [this](const std::string& text) { ClipboardText = text; };
  hooks.OpenPanel = [this](PanelKind kind) {
    if (std::find(OpenPanels.begin(), OpenPanels.end(), kind) == OpenPanels.end()) OpenPanels.push_back(kind);
  };
  hooks.SetTrackbarPosition = [this](int position) { TrackbarPosition = position; };
  InstallShell(std::move(hooks));
}

RecordingShell::~RecordingShell() { InstallShell(ShellHooks{}); }

std::string TestDataPath(const std::string& name) { return std::string(TILVAX_TEST_DATA) + "/" + name; }
