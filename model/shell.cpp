/*
 * Forwards each request from the operations to the matching hook in one process-wide ShellHooks
 * object, and does nothing when that hook is empty, because calling an empty std::function throws.
 */
#include "model/shell.h"

namespace {
ShellHooks Installed;
}

// The reference is to the live hooks, so a caller can replace one of them in place.
ShellHooks& Shell() { return Installed; }

// Replaces the whole set: a member left empty in the argument drops the earlier hook.
void InstallShell(ShellHooks hooks) { Installed = std::move(hooks); }

void ShowMessage(const std::string& text, const std::string& caption) {
  if (Installed.ShowMessage) Installed.ShowMessage(text, caption);
}

bool IsPanelOpen(PanelKind kind) { return Installed.IsPanelOpen && Installed.IsPanelOpen(kind); }

void RefreshPanel(PanelKind kind) {
  if (Installed.RefreshPanel) Installed.RefreshPanel(kind);
}

void RefreshPanelIfOpen(PanelKind kind) {
  if (IsPanelOpen(kind)) RefreshPanel(kind);
}

void RepaintViews(CTilvaxDoc* doc) {
  if (Installed.RepaintViews) Installed.RepaintViews(doc);
}

void OpenToolPanels() {
  if (Installed.OpenToolPanels) Installed.OpenToolPanels();
}

void OpenPanel(PanelKind kind) {
  if (Installed.OpenPanel) Installed.OpenPanel(kind);
}

void SetTrackbarPosition(int position) {
  if (Installed.SetTrackbarPosition) Installed.SetTrackbarPosition(position);
}

void ShowAllPanels(bool visible) {
  if (Installed.ShowAllPanels) Installed.ShowAllPanels(visible);
}

void ShowStatus(const std::string& text) {
  if (Installed.ShowStatus) Installed.ShowStatus(text);
}

void ReportAnalysis(AnalysisPhase phase) {
  if (Installed.AnalysisProgress) Installed.AnalysisProgress(phase);
}

void ClosePanel(PanelKind kind) {
  if (Installed.ClosePanel) Installed.ClosePanel(kind);
}
