/*
 * Runs the main window: it holds the document windows in an MDI area, switches between the menu
 * bar without a document and the one with, and passes commands from menus and keys along a chain
 * of handlers. Activating a document window makes it lastActive_ and its document CurrentDocument,
 * on which the panels act. UpdateFrame() then brings the menu bar and the title in line with
 * ActiveChild(), and runs again when windows are added or destroyed. BuildMenus() must come before
 * the first ShowMenuBar(), which uses the menus and actions made there.
 */
#include "ui/main_frame_qt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>

#include "document/tilvax_doc.h"
#include "operations/history.h"
#include "ui/child_frame_qt.h"
#include "ui/command_guard_qt.h"
#include "ui/command_ids.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

namespace {

const char* const MainTitle = "Tilvax";

// The framework's standard prompts, and the program's own for Aquire.
const std::map<int, const char*>& Prompts() {
  static const std::map<int, const char*> prompts = {
      {CmdNew, "Create a new document"},
      {CmdOpen, "Open an existing document"},
      {CmdClose, "Close the active document"},
      {CmdSave, "Save the active document"},
      {CmdSaveAs, "Save the active document with a new name"},
      {CmdExportSegments, "Write every segment's outline or features to a file that other programs read"},
      {CmdExit, "Quit the application; prompts to save documents"},
      {CmdAbout, "Display program information, version number and copyright"},
      {CmdCopy, "Copy the selection and put it on the Clipboard"},
      {CmdPaste, "Insert Clipboard contents"},
      {CmdNewWindow, "Open another window for the active document"},
      {CmdArrangeIcons, "Arrange icons at the bottom of the window"},
      {CmdArrangePanels, "Put the tool panels back where none covers another"},
      {CmdCascade, "Arrange windows so they overlap"},
      {CmdTileHorizontal, "Arrange windows as non-overlapping tiles"},
      {CmdTileVertical, "Arrange windows as non-overlapping tiles"},
      {CmdToolbar, "Show or hide the toolbar"},
      {CmdStatusBar, "Show or hide the status bar"},
      {CmdAquire, "Aquire new image from camera"},
      {CmdExportView, "Save the segmentation as shown as a PNG or BMP image"},
  };
  return prompts;
}

QString PromptOf(int id) {
  // An id without a prompt gives an empty string, for which MakeAction() sets no status tip.
  const auto it = Prompts().find(id);
  return it == Prompts().end() ? QString() : QString::fromUtf8(it->second);
}

QString CanonicalPath(const QString& path) {
  const QFileInfo info(path);
  // Resolves links and dots, so two spellings of one file compare equal. The result is empty when
  // the file does not exist, and then the absolute path is compared instead.
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

CMainFrame::CMainFrame() : workspace_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("MainFrame"));
  setCentralWidget(workspace_);
  BuildStatusBar();
  busy_ = std::make_unique<BusyIndicator>(statusBar());
  BuildMenus();
  BuildAccelerators();
  ShowMenuBar(false);
  UpdateFrame();
  connect(workspace_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    // The signal also comes with a null window when none is active any more. The cast then fails,
    // so lastActive_ and CurrentDocument keep their values while the frame is still updated.
    if (auto* child = qobject_cast<CChildFrame*>(window)) {
      lastActive_ = window;
      // The panels act on the document the user last activated.
      CurrentDocument = child->Document();
      // The Select panel's histogram shows that document's segments.
      if (CTilvaxApp* app = CTilvaxApp::Instance()) app->RefreshPanel(PanelKind::Select);
    }
    UpdateFrame();
  });
  setWindowState(Qt::WindowMaximized);
}

// The document windows must go while this object is whole: their destroyed signals run
// UpdateFrame(), which uses members that are already gone when the base class deletes its
// children.
CMainFrame::~CMainFrame() { CloseAllDocuments(); }

// Unlike the activation handler, this also sets CurrentDocument to null when there is no document
// window.
void CMainFrame::MakeActiveDocumentCurrent() {
  CChildFrame* child = ActiveChild();
  CurrentDocument = child ? child->Document() : nullptr;
}

// Takes the workspace's current window, or else the last activated one, provided it is still among
// the document windows. The result is null when neither exists, so callers have to check it.
CChildFrame* CMainFrame::ActiveChild() const {
  if (auto* child = qobject_cast<CChildFrame*>(workspace_->currentSubWindow())) return child;
  auto* last = qobject_cast<CChildFrame*>(lastActive_.data());
  return last && DocumentWindows().contains(last) ? last : nullptr;
}

// Returns a new list on each call, so a caller may delete or move windows while walking through
// it, as CloseAllDocuments() does.
QList<CChildFrame*> CMainFrame::DocumentWindows() const {
  QList<CChildFrame*> frames;
  for (QMdiSubWindow* window : workspace_->subWindowList())
    if (auto* child = qobject_cast<CChildFrame*>(window)) frames.append(child);
  return frames;
}

CChildFrame* CMainFrame::FindDocumentWindow(const QString& path) const {
  // Both sides go through CanonicalPath(), so a file reached by a link or a relative path finds
  // the window that already shows it.
  const QString wanted = CanonicalPath(path);
  for (CChildFrame* child : DocumentWindows())
    if (CanonicalPath(QString::fromStdString(child->Document()->PathName)) == wanted) return child;
  return nullptr;
}

CChildFrame* CMainFrame::FindDocumentWindow(const CTilvaxDoc* doc) const {
  for (CChildFrame* child : DocumentWindows())
    if (child->Document() == doc) return child;
  return nullptr;
}

void CMainFrame::AddDocumentWindow(CChildFrame* frame) {
  workspace_->addSubWindow(frame);
  // Once the last document window is gone, this brings back the plain menu bar and the bare title.
  connect(frame, &QObject::destroyed, this, [this] { UpdateFrame(); });
  frame->show();
  frame->View()->EnsureInitialised();
  workspace_->setActiveSubWindow(frame);
  // Set here as well as in the activation handler, so that ActiveChild() can fall back on the new
  // window even if no activation signal has come yet.
  lastActive_ = frame;
  UpdateFrame();
}

void CMainFrame::CloseAllDocuments() {
  // Deleting a window directly sends it no close event, so nothing can refuse here.
  for (CChildFrame* child : DocumentWindows()) delete child;
  UpdateFrame();
}

// Offers the command to the active view, its child frame, the application and then this window. A
// handler that returns true ends the walk at once, so a child window that the command has closed
// is not touched again. The last result is dropped: an id that nobody takes does nothing.
void CMainFrame::RouteCommand(int id) {
  if (CChildFrame* child = ActiveChild()) {
    if (child->View()->OnCommand(id)) return;
    if (child->OnCommand(id)) return;
  }
  if (CTilvaxApp* app = CTilvaxApp::Instance(); app && app->OnCommand(id)) return;
  OnCommand(id);
}

bool CMainFrame::OnCommand(int id) {
  switch (id) {
    case CmdCascade: workspace_->cascadeSubWindows(); return true;
    case CmdTileHorizontal: TileDocumentWindows(true); return true;
    case CmdTileVertical: TileDocumentWindows(false); return true;
    case CmdArrangeIcons: return true;  // document windows cannot be minimised, so there are no icons
    case CmdStatusBar:
      statusBar()->setVisible(!statusBar()->isVisible());
      // Triggering a checkable action has already flipped its mark, so the mark is set again from
      // what the bar really does.
      statusBarAction_->setChecked(statusBar()->isVisible());
      return true;
    default: return false;
  }
}

// Horizontal tiling stacks the windows one above the other, each as wide as the workspace;
// vertical tiling sets them side by side.
void CMainFrame::TileDocumentWindows(bool stacked) {
  const QList<CChildFrame*> windows = DocumentWindows();
  if (windows.isEmpty()) return;
  const QRect area = workspace_->viewport()->rect();
  const int n = int(windows.size());
  for (int k = 0; k < n; ++k) {
    // Multiplying before dividing keeps the rounding from adding up along the row. With a height
    // of 100 and three windows the tops are 0, 33 and 66 and each window is 33 high, which leaves
    // one pixel free at the end.
    const QRect cell = stacked ? QRect(0, area.height() * k / n, area.width(), area.height() / n)
                               : QRect(area.width() * k / n, 0, area.width() / n, area.height());
    windows[k]->setGeometry(cell);
  }
}

// Menu entries, keys and recent files get their actions here, so each of them runs RouteCommand()
// under the memory guard.
QAction* CMainFrame::MakeAction(int id, const QString& text, const QString& prompt) {
  auto* action = new QAction(text, this);
  action->setData(id);
  if (!prompt.isEmpty()) action->setStatusTip(prompt);
  connect(action, &QAction::triggered, this, Command([this, id] { RouteCommand(id); }));
  return action;
}

// Makes the actions once and then two sets of menus that share them; ShowMenuBar() later just
// exchanges the sets. An action has to be added before a menu takes it from actions_, where a
// missing id would yield a null pointer.
void CMainFrame::BuildMenus() {
  auto add = [this](int id, const char* text) {
    QAction* action = MakeAction(id, QString::fromUtf8(text), PromptOf(id));
    actions_[id] = action;
    return action;
  };
  add(CmdNew, "&New\tCtrl+N")->setEnabled(false);  // shown disabled while a document is open
  // The part after the tab is merely shown beside the entry; BuildAccelerators() binds the key
  // itself.
  add(CmdOpen, "&Open...\tCtrl+O");
  add(CmdReload, "&Reload...\tCtrl+R");
  add(CmdAquire, "A&quire\tCtrl+A");
  add(CmdAquireRepeat, "Aquire &Repeat");
  add(CmdClose, "&Close");
  add(CmdSave, "&Save\tCtrl+S")->setEnabled(false);
  add(CmdSaveAs, "Save &As...")->setEnabled(false);
  add(CmdExportView, "&Export View...");
  add(CmdExportSegments, "Export Se&gments...");
  add(CmdExit, "E&xit");
  add(CmdAbout, "&About Tilvax...");
  add(CmdUndo, "Undo\tCtrl+Z")->setEnabled(false);
  add(CmdRedo, "Redo\tCtrl+Shift+Z")->setEnabled(false);
  add(CmdCopy, "Copy \tCtrl+C");
  add(CmdPaste, "Paste\tCtrl+V");
  add(CmdMouse, "Mouse");
  add(CmdSegment, "&Segment");
  add(CmdConnect, "&Connect");
  add(CmdSelect, "Se&lect");
  add(CmdInspect, "&Inspect");
  add(CmdDisplay, "&Display");
  add(CmdDistance, "Dis&tance");
  add(CmdUnit, "Unit");
  add(CmdNewWindow, "&New Window")->setEnabled(false);  // each document has exactly one window
  add(CmdCascade, "&Cascade");
  add(CmdTileHorizontal, "Tile &Horizontal");
  add(CmdTileVertical, "Tile &Vertical");
  add(CmdArrangeIcons, "&Arrange Icons");
  add(CmdArrangePanels, "Arrange &Panels");
  add(CmdHtml, "Html");
  add(CmdPerspective, "Perspective");
  add(CmdToolbar, "&Toolbar")->setEnabled(false);  // there is no toolbar
  statusBarAction_ = add(CmdStatusBar, "&Status Bar");
  statusBarAction_->setCheckable(true);
  statusBarAction_->setChecked(true);
  // A second action for the same command: the one in actions_ stands disabled in the document
  // menu, while this one stays enabled in the plain menu.
  plainNew_ = MakeAction(CmdNew, QStringLiteral("&New\tCtrl+N"), PromptOf(CmdNew));

  plainFile_ = new QMenu(QStringLiteral("&File"), this);
  plainFile_->addAction(plainNew_);
  plainFile_->addAction(actions_[CmdOpen]);
  plainFile_->addSeparator();
  // Two separators in a row: FillRecentFiles() inserts its entries before the second one, so they
  // end up between the two.
  plainRecentEnd_ = plainFile_->addSeparator();
  plainFile_->addAction(actions_[CmdExit]);
  plainView_ = new QMenu(QStringLiteral("&View"), this);
  plainView_->addAction(actions_[CmdToolbar]);
  plainView_->addAction(actions_[CmdStatusBar]);
  plainHelp_ = new QMenu(QStringLiteral("&Help"), this);
  plainHelp_->addAction(actions_[CmdAbout]);

  docFile_ = new QMenu(QStringLiteral("&File"), this);
  for (int id : {CmdNew, CmdOpen, CmdReload, CmdAquire, CmdAquireRepeat, CmdClose, CmdSave, CmdSaveAs, CmdExportView,
                 CmdExportSegments})
    docFile_->addAction(actions_[id]);
  docFile_->addSeparator();
  docRecentEnd_ = docFile_->addSeparator();
  docFile_->addAction(actions_[CmdExit]);
  docFile_->addAction(actions_[CmdAbout]);
  docEdit_ = new QMenu(QStringLiteral("Edit"), this);
  docEdit_->addAction(actions_[CmdUndo]);
  docEdit_->addAction(actions_[CmdRedo]);
  docEdit_->addSeparator();
  // The texts depend on the document that is active when the menu opens, so they are fetched at
  // that moment.
  connect(docEdit_, &QMenu::aboutToShow, this, &CMainFrame::UpdateUndoActions);
  docEdit_->addAction(actions_[CmdCopy]);
  docEdit_->addAction(actions_[CmdPaste]);
  docWindow_ = new QMenu(QStringLiteral("&Window"), this);
  for (int id : {CmdNewWindow, CmdCascade, CmdTileHorizontal, CmdTileVertical, CmdArrangeIcons, CmdArrangePanels})
    docWindow_->addAction(actions_[id]);
  // Comes last, because it inserts into both File menus at the separators made above.
  UpdateRecentFileMenu();
}

// Keys reach their commands through actions of the main window itself, so they work whichever
// menu bar is shown. Every key a menu entry shows is bound: Ctrl+R reloads and Ctrl+A
// acquires, while the bare A in an image still adds an example group.
void CMainFrame::BuildAccelerators() {
  const std::pair<int, QList<QKeySequence>> keys[] = {
      {CmdNew, {QKeySequence(QStringLiteral("Ctrl+N"))}},
      {CmdOpen, {QKeySequence(QStringLiteral("Ctrl+O"))}},
      {CmdReload, {QKeySequence(QStringLiteral("Ctrl+R"))}},
      {CmdAquire, {QKeySequence(QStringLiteral("Ctrl+A"))}},
      {CmdSave, {QKeySequence(QStringLiteral("Ctrl+S"))}},
      {CmdCopy, {QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))}},
      {CmdPaste, {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))}},
      {CmdUndo, {QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Alt+Backspace"))}},
      {CmdRedo, {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}},
      {CmdCut, {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))}},
      {CmdNextPane, {QKeySequence(QStringLiteral("F6"))}},
      {CmdPreviousPane, {QKeySequence(QStringLiteral("Shift+F6"))}},
  };
  for (const auto& [id, sequences] : keys) {
    // An action of its own, with its own enabled state. Ctrl+Z therefore reaches CmdUndo even
    // though the Undo entry is brought up to date just when the Edit menu opens.
    QAction* accelerator = MakeAction(id, QString(), QString());
    accelerator->setShortcuts(sequences);
    accelerator->setShortcutContext(Qt::WindowShortcut);
    // Names the action after its command, for example "accelerator-57643" for CmdUndo.
    accelerator->setObjectName(QStringLiteral("accelerator-%1").arg(id));
    // The shortcut works only once a widget holds the action; having the window as parent is not
    // enough.
    addAction(accelerator);
  }
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  // An ordinary widget, which the bar hides while a message is shown; the indicators below are
  // permanent and stay in view.
  bar->addWidget(new QLabel(QStringLiteral("Ready"), bar), 1);
  // The lock states of the keyboard are not readable here, so the indicators stand greyed.
  for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
    auto* label = new QLabel(QString::fromUtf8(indicator), bar);
    label->setObjectName(QString::fromUtf8(indicator));
    label->setEnabled(false);
    bar->addPermanentWidget(label);
  }
}

// The Edit menu names the steps of the active document that Undo and Redo would take.
void CMainFrame::UpdateUndoActions() {
  const CChildFrame* child = ActiveChild();
  const CTilvaxDoc* doc = child ? child->Document() : nullptr;
  actions_[CmdUndo]->setText(QString::fromStdString(UndoCommandText(doc)) + QStringLiteral("\tCtrl+Z"));
  actions_[CmdUndo]->setEnabled(CanUndo(doc));
  actions_[CmdRedo]->setText(QString::fromStdString(RedoCommandText(doc)) + QStringLiteral("\tCtrl+Shift+Z"));
  actions_[CmdRedo]->setEnabled(CanRedo(doc));
}

// No timeout is given, so the text stays until another message replaces it or the bar is cleared.
void CMainFrame::ShowStatus(const QString& text) { statusBar()->showMessage(text); }

// Gives, in screen coordinates, the strips of this window that should stay uncovered: the title
// with the menu bar, and the status bar if it is shown. A hidden window has none.
QList<QRect> CMainFrame::KeepClear() const {
  if (!isVisible()) return {};
  const QRect frame = frameGeometry();
  QList<QRect> clear;
  // Without a visible menu bar the strip ends where the window's contents begin. With the frame's
  // top at 10 and the lower edge of the menu at 60, the strip is 50 high.
  const int menuBottom = menuBar()->isVisible() ? menuBar()->mapToGlobal(QPoint(0, menuBar()->height())).y() : geometry().top();
  clear.append(QRect(frame.left(), frame.top(), frame.width(), menuBottom - frame.top()));
  if (statusBar()->isVisible()) clear.append(QRect(statusBar()->mapToGlobal(QPoint(0, 0)), statusBar()->size()));
  return clear;
}

QString CMainFrame::StatusText() const { return statusBar()->currentMessage(); }

void CMainFrame::ShowMenuBar(bool withDocument) {
  // UpdateFrame() calls this often, so an unchanged state returns without rebuilding the bar. The
  // test for an empty bar lets the first call through, whatever documentMenuShown_ holds.
  if (withDocument == documentMenuShown_ && !menuBar()->actions().isEmpty()) return;
  documentMenuShown_ = withDocument;
  QMenuBar* bar = menuBar();
  // Takes the entries out without destroying them: the menus and actions belong to this window and
  // are added again at the next switch.
  bar->clear();
  if (!withDocument) {
    bar->addMenu(plainFile_);
    bar->addMenu(plainView_);
    bar->addMenu(plainHelp_);
    return;
  }
  bar->addMenu(docFile_);
  bar->addMenu(docEdit_);
  for (int id : {CmdMouse, CmdSegment, CmdConnect, CmdSelect, CmdInspect, CmdDisplay, CmdDistance, CmdUnit})
    bar->addAction(actions_[id]);
  bar->addMenu(docWindow_);
  bar->addAction(actions_[CmdHtml]);
  bar->addAction(actions_[CmdPerspective]);
}

void CMainFrame::UpdateFrame() {
  CChildFrame* child = ActiveChild();
  ShowMenuBar(child != nullptr);
  const QString title = QString::fromUtf8(MainTitle);
  // For a document titled "photo" this gives "Tilvax - photo".
  setWindowTitle(child ? title + QStringLiteral(" - ") + QString::fromStdString(child->Document()->Title) : title);
}

QAction* CMainFrame::CommandAction(int id) const {
  // CmdNew has two actions, so the answer depends on the menu bar now shown.
  if (id == CmdNew && !documentMenuShown_) return plainNew_;
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::FillRecentFiles(QMenu* menu, QList<QAction*>& entries, QAction* before) {
  // Deleting an action also takes it out of its menu, so the old entries vanish before the new
  // ones go in.
  for (QAction* entry : entries) delete entry;
  entries.clear();
  const QStringList files = CTilvaxApp::Instance() ? CTilvaxApp::Instance()->RecentFiles() : QStringList();
  if (files.isEmpty()) {
    // Keeps the section from being empty; it is made without MakeAction(), so it carries no
    // command.
    auto* placeholder = new QAction(QStringLiteral("Recent File"), this);
    placeholder->setEnabled(false);
    entries.append(placeholder);
  }
  for (int k = 0; k < files.size(); ++k) {
    // The first file gets the id 57616 and the text "&1 " with its path, so the digit picks it in
    // the open menu. The id minus CmdRecentFile1 is the file's place in the list.
    QAction* entry = MakeAction(CmdRecentFile1 + k, QStringLiteral("&%1 %2").arg(k + 1).arg(QDir::toNativeSeparators(files[k])),
                                QStringLiteral("Open this document"));
    entries.append(entry);
  }
  for (QAction* entry : entries) menu->insertAction(before, entry);
}

void CMainFrame::UpdateRecentFileMenu() {
  // Each menu has its own entries and its own list of them, since refilling one menu deletes the
  // actions in its list.
  FillRecentFiles(plainFile_, plainRecent_, plainRecentEnd_);
  FillRecentFiles(docFile_, docRecent_, docRecentEnd_);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting the drag here is what lets the drop arrive; a drag without URLs is left alone.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  activateWindow();
  // URLs that name no local file are passed over, and the others are opened one after another in
  // the order dropped.
  for (const QUrl& url : urls)
    if (url.isLocalFile() && CTilvaxApp::Instance()) CTilvaxApp::Instance()->OpenDocumentFile(url.toLocalFile());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The windows go before the close is accepted. The destructor calls this again and then finds
  // none left.
  CloseAllDocuments();
  event->accept();
}
