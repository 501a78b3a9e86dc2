// How the operations reach the windows. Only operations call these; stages compute and
// return. The Qt application installs real hooks at start-up; tests and tilvax-cli install
// recording ones. Every hook has a harmless default, so the library runs with nothing
// installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTilvaxDoc;

enum class PanelKind : int {
  Mouse, Segment, SliderAction, Connect, Select, Inspect, Properties,
  DisplayOptions, Distance, SetUnit, HtmlSvgCode, Trans, Message,
  Count
};

// The course of one analysis, so that the window can show that it is busy.
enum class AnalysisPhase { Begin, Step, End };

struct ShellHooks {
  // A modal message box with only an OK button.
  std::function<void(const std::string& text, const std::string& caption)> ShowMessage;
  // Opens Connect, Select, Mouse, Display Options and Segment (and through it Slider Action).
  std::function<void()> OpenToolPanels;
  // Asks every view of the document to redraw from its display buffer.
  std::function<void(CTilvaxDoc* doc)> RepaintViews;
  std::function<bool(PanelKind kind)> IsPanelOpen;
  // Re-reads a panel's readouts from the current document.
  std::function<void(PanelKind kind)> RefreshPanel;
  // The clipboard's device-independent bitmap (info header, optional masks and colour table,
  // pixel rows), or empty when the clipboard holds no image.
  std::function<std::vector<std::uint8_t>()> ReadClipboardBitmap;
  std::function<void(const std::string& text)> WriteClipboardText;
  // Opens one panel if its slot is empty (the OpenPanel pattern); does nothing otherwise.
  std::function<void(PanelKind kind)> OpenPanel;
  // Moves the Slider Action trackbar's thumb without notifying anything.
  std::function<void(int position)> SetTrackbarPosition;
  // Hides or shows again every open panel that steps aside while groups are picked; the
  // panels keep their slots.
  std::function<void(bool visible)> ShowAllPanels;
  // A line in the main window's status bar (no message box): camera progress and failures.
  std::function<void(const std::string& text)> ShowStatus;
  // Begin and End bracket every segmentation or analysis (nested ones too); Step follows each
  // of its parts.
  std::function<void(AnalysisPhase phase)> AnalysisProgress;
  // Closes one panel if it is open.
  std::function<void(PanelKind kind)> ClosePanel;
};

// The installed hooks; members left empty behave as no-ops (IsPanelOpen answers false).
ShellHooks& Shell();
void InstallShell(ShellHooks hooks);

// Convenience calls that tolerate empty hooks.
void ShowMessage(const std::string& text, const std::string& caption);
bool IsPanelOpen(PanelKind kind);
void RefreshPanel(PanelKind kind);
// RefreshPanel only while the panel is open.
void RefreshPanelIfOpen(PanelKind kind);
void RepaintViews(CTilvaxDoc* doc);
void OpenPanel(PanelKind kind);
void OpenToolPanels();
void SetTrackbarPosition(int position);
void ShowAllPanels(bool visible);
void ShowStatus(const std::string& text);
void ReportAnalysis(AnalysisPhase phase);
void ClosePanel(PanelKind kind);
