// The main window: a workspace of document windows, the two menu bars (one without a
// document, one while a document window is active), the accelerators, and a status bar with
// the "Ready" pane and the CAP, NUM and SCRL indicators. No toolbar. Files dropped on it are
// opened one document each.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <map>
#include <memory>

#include "ui/busy_indicator_qt.h"

class CChildFrame;
class CTilvaxDoc;
class QAction;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  QMdiArea* Workspace() const { return workspace_; }
  // The document window commands act on: the active one, or the last active while another
  // window of the program (a panel) has the focus.
  CChildFrame* ActiveChild() const;
  // After a document that never got a window went away: the panels act on the active one.
  void MakeActiveDocumentCurrent();
  CChildFrame* FindDocumentWindow(const QString& path) const;
  CChildFrame* FindDocumentWindow(const CTilvaxDoc* doc) const;
  QList<CChildFrame*> DocumentWindows() const;
  void AddDocumentWindow(CChildFrame* frame);
  void CloseAllDocuments();

  // View -> document -> child frame -> application -> main window.
  void RouteCommand(int id);
  // The menu action of a command in the current menu bar, for tests and the status prompt.
  QAction* CommandAction(int id) const;
  void UpdateRecentFileMenu();
  // The Undo and Redo entries for the active document (run as the Edit menu opens).
  void UpdateUndoActions();
  bool HasDocumentMenu() const { return documentMenuShown_; }
  // A line over the status bar's message pane until the next one (camera progress, failures).
  void ShowStatus(const QString& text);
  QString StatusText() const;
  BusyIndicator& Busy() { return *busy_; }
  // What panels must leave uncovered, in screen coordinates: the title and menu bar strip and
  // the status bar; nothing while the window is not shown.
  QList<QRect> KeepClear() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool OnCommand(int id);
  QAction* MakeAction(int id, const QString& text, const QString& prompt);
  void BuildMenus();
  void BuildAccelerators();
  void BuildStatusBar();
  void ShowMenuBar(bool withDocument);
  void UpdateFrame();
  void TileDocumentWindows(bool stacked);
  void FillRecentFiles(QMenu* menu, QList<QAction*>& entries, QAction* before);

  QMdiArea* workspace_;
  // Held as the base class: while a document window is being destroyed it is no longer a
  // CChildFrame, and only a checked cast may tell.
  QPointer<QObject> lastActive_;
  std::map<int, QAction*> actions_;  // the document menu's actions by command
  QAction* plainNew_ = nullptr;      // the enabled New of the menu without a document
  QMenu* plainFile_ = nullptr;
  QMenu* plainView_ = nullptr;
  QMenu* plainHelp_ = nullptr;
  QMenu* docFile_ = nullptr;
  QMenu* docEdit_ = nullptr;
  QMenu* docWindow_ = nullptr;
  QList<QAction*> plainRecent_, docRecent_;
  QAction* plainRecentEnd_ = nullptr;
  QAction* docRecentEnd_ = nullptr;
  QAction* statusBarAction_ = nullptr;
  bool documentMenuShown_ = false;
  std::unique_ptr<BusyIndicator> busy_;
};
