// The single application object: every setting at its start value (model/settings.h), one slot
// per kind of tool panel, the recent-file list, and the commands handled at application level
// (New, Open, recent files, Exit, About, the panel commands).
//
// Invariant: a slot holds the one open panel of its kind or nothing; a panel clears its slot
// by being destroyed when it closes (the slots are guarded pointers).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/shell.h"
#include "ui/panel_qt.h"

class CMainFrame;
class CChildFrame;
class CTilvaxDoc;

class CTilvaxApp {
 public:
  CTilvaxApp();
  ~CTilvaxApp();
  CTilvaxApp(const CTilvaxApp&) = delete;
  CTilvaxApp& operator=(const CTilvaxApp&) = delete;

  // The one application object, or null before it is constructed.
  static CTilvaxApp* Instance();

  // Start-up in order: settings key, main window, the file named on the command line (if it
  // cannot be opened, start-up fails and the program ends), show, accept drops.
  bool StartUp(const QStringList& fileArguments);
  CMainFrame* MainFrame() const { return mainFrame_.get(); }

  // Application-level commands; false when the command is not one of them.
  bool OnCommand(int id);
  // Opens a file as a new document window, or activates its window when it is already open.
  // Null when the file is refused (the new document and its window are discarded).
  CChildFrame* OpenDocumentFile(const QString& path);

  void OpenPanel(PanelKind kind);
  void OpenToolPanels();
  void ShowAllPanels(bool visible);
  void ClosePanel(PanelKind kind);
  CPanel* Panel(PanelKind kind) const { return slots_[std::size_t(kind)]; }
  bool IsPanelOpen(PanelKind kind) const { return Panel(kind) != nullptr; }
  void RefreshPanel(PanelKind kind);
  // Window > Arrange Panels: every shown panel placed again from its registry place, so that
  // none covers another or the main window's menu and status bars.
  void ArrangePanels();
  void ShowAbout();

  QStringList RecentFiles() const { return recentFiles_; }
  void AddToRecentFiles(const QString& path);
  void RemoveFromRecentFiles(int index);

 private:
  void ShowPanel(CPanel* panel);
  // A panel about to be shown: its registry place when free, the nearest free place, or, when
  // there is none, every shown panel arranged afresh.
  void PlacePanel(CPanel* panel);
  // The panels that take room on the screen: shown ones, and `coming` about to be.
  std::vector<CPanel*> PanelsOnScreen(const CPanel* coming) const;
  QRect PanelArea() const;
  // The image windows, which panels leave uncovered where they can, in screen coordinates.
  QList<QRect> DocumentWindowFrames() const;
  void LoadRecentFiles();
  void SaveRecentFiles() const;

  std::array<QPointer<CPanel>, std::size_t(PanelKind::Count)> slots_;
  std::vector<QPointer<CPanel>> waitingPanels_;  // opened before the main window was shown
  std::unique_ptr<CMainFrame> mainFrame_;
  QStringList recentFiles_;
};

// The Open dialog's filters: "Images (*.bmp *.png ...)" with every ending the program reads,
// then "All files (*)".
QString OpenDialogFilter();
// The status-bar line for a file of several pages, of which only the first is open.
QString PagesNote(const QString& path, std::uint32_t pages);

// Installs the Qt implementation of every shell hook (message boxes, clipboard, panels,
// repaints, the trackbar).
void InstallQtShell(CTilvaxApp& app);
// Creates the window of one kind of panel; null for kinds this program has no window for.
CPanel* CreatePanelWindow(PanelKind kind, QWidget* owner);
