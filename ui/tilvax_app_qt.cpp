#include "ui/tilvax_app_qt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <new>
#include <utility>

#include "document/image_decoder.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/acquire.h"
#include "operations/document_commands.h"
#include "operations/memory_guard.h"
#include "operations/pick_groups.h"
#include "operations/segment_panels.h"
#include "ui/child_frame_qt.h"
#include "ui/command_ids.h"
#include "ui/main_frame_qt.h"
#include "ui/panel_arrangement.h"
#include "ui/panel_registry.h"

namespace {

// Set by the constructor and cleared by the destructor, so Instance() returns null outside the
// application's lifetime.
CTilvaxApp* TheApp = nullptr;

// A window manager maximises and frames the main window a moment after it is shown; the
// panels are placed clear of its menu bar only once it stands where it will stay. A second
// at most, for a window manager that never says.
void WaitUntilFramed(const QWidget& window) {
  QElapsedTimer clock;
  clock.start();
  const auto framed = [&] {
    const QWindow* handle = window.windowHandle();
    return handle && handle->isExposed() && window.frameGeometry() != window.geometry();
  };
  while (!framed() && clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The per-user settings key under which the recent-file list is kept.
const char* const SettingsKey = "Local AppWizard-Generated Applications";
const char* const RecentFileSection = "Recent File List";

// `found` must be tested before the result is used: for an id that opens no panel, Count is only a
// filler.
PanelKind PanelOfCommand(int id, bool& found) {
  found = true;
  switch (id) {
    case CmdMouse: return PanelKind::Mouse;
    case CmdSegment: return PanelKind::Segment;
    case CmdConnect: return PanelKind::Connect;
    case CmdSelect: return PanelKind::Select;
    case CmdInspect: return PanelKind::Inspect;
    case CmdDisplay: return PanelKind::DisplayOptions;
    case CmdDistance: return PanelKind::Distance;
    case CmdUnit: return PanelKind::SetUnit;
    case CmdHtml: return PanelKind::HtmlSvgCode;
    case CmdPerspective: return PanelKind::Trans;
    default: found = false; return PanelKind::Count;
  }
}

}  // namespace

CTilvaxApp::CTilvaxApp() {
  TheApp = this;
  ResetSettings();
}

CTilvaxApp::~CTilvaxApp() {
  // Documents close while the main window and the shell hooks still exist.
  if (mainFrame_) mainFrame_->CloseAllDocuments();
  mainFrame_.reset();
  // Only a camera that was ever made is shut down; this waits at most a few seconds.
  ShutdownCameraAtExit();
  // The installed hooks hold a reference to this object, so an empty set replaces them before it
  // goes.
  InstallShell(ShellHooks{});
  if (TheApp == this) TheApp = nullptr;
}

CTilvaxApp* CTilvaxApp::Instance() { return TheApp; }

bool CTilvaxApp::StartUp(const QStringList& fileArguments) {
  QCoreApplication::setOrganizationName(QString::fromUtf8(SettingsKey));
  QCoreApplication::setApplicationName(QStringLiteral("Tilvax"));
  LoadRecentFiles();
  InstallQtShell(*this);
  mainFrame_ = std::make_unique<CMainFrame>();
  // Without a file New would be issued, which does nothing.
  if (!fileArguments.isEmpty() && !OpenDocumentFile(fileArguments.front())) return false;
  mainFrame_->showMaximized();
  // A status note of the file just opened (its pages) came while the bar was hidden, and so
  // did not cover the bar's Ready label; shown afresh (the bar ignores the same text), it does.
  if (const QString note = mainFrame_->StatusText(); !note.isEmpty()) {
    mainFrame_->ShowStatus(QString());
    mainFrame_->ShowStatus(note);
  }
  WaitUntilFramed(*mainFrame_);
  // Panels the first image opened wait for the main window: shown before it, a window manager
  // puts the maximised main window over them.
  for (const QPointer<CPanel>& panel : std::exchange(waitingPanels_, {}))
    if (panel) ShowPanel(panel);
  mainFrame_->setAcceptDrops(true);
  return true;
}

bool CTilvaxApp::OnCommand(int id) {
  bool isPanel = false;
  const PanelKind kind = PanelOfCommand(id, isPanel);
  if (isPanel) {
    OpenPanel(kind);
    return true;
  }
  if (id >= CmdRecentFile1 && id < CmdRecentFile1 + RecentFileCount) {
    const int index = id - CmdRecentFile1;
    if (index >= recentFiles_.size()) return true;
    // An entry that no longer opens (moved, deleted, refused) would stay dead for good.
    if (!OpenDocumentFile(recentFiles_[index])) RemoveFromRecentFiles(index);
    return true;
  }
  switch (id) {
    case CmdNew:  // a document always comes from an image
      return true;
    case CmdArrangePanels:
      ArrangePanels();
      return true;
    case CmdOpen: {
      const QString path = QFileDialog::getOpenFileName(mainFrame_.get(), QString(), QString(), OpenDialogFilter());
      if (!path.isEmpty()) OpenDocumentFile(path);
      return true;
    }
    case CmdExit:
      mainFrame_->CloseAllDocuments();
      mainFrame_->close();
      QCoreApplication::quit();
      return true;
    case CmdAbout:
      ShowAbout();
      return true;
    default:
      return false;
  }
}

CChildFrame* CTilvaxApp::OpenDocumentFile(const QString& path) {
  if (CChildFrame* open = mainFrame_->FindDocumentWindow(path)) {
    mainFrame_->Workspace()->setActiveSubWindow(open);
    return open;
  }
  auto* frame = new CChildFrame(std::make_unique<CTilvaxDoc>());
  // The panels act on the document whose image is coming in, from its first segmentation on.
  CurrentDocument = frame->Document();
  bool opened = false;
  try {
    opened = ::OpenDocumentFile(*frame->Document(), path.toStdString());
  } catch (const std::bad_alloc& failure) {
    // Once the image has come in, memory running out (or a segmentation refused for want of
    // it) leaves it unsegmented in its window; before, nothing was opened.
    ShowOutOfMemory(failure);
    opened = !frame->Document()->BitmapBlock.empty();
  }
  if (!opened) {
    delete frame;
    mainFrame_->MakeActiveDocumentCurrent();
    return nullptr;
  }
  frame->setWindowTitle(QString::fromStdString(frame->Document()->Title));
  mainFrame_->AddDocumentWindow(frame);
  AddToRecentFiles(QFileInfo(path).absoluteFilePath());
  if (frame->Document()->FilePages > 1) mainFrame_->ShowStatus(PagesNote(path, frame->Document()->FilePages));
  return frame;
}

QString OpenDialogFilter() {
  QStringList patterns;
  for (const std::string& ending : ReadableFileEndings()) patterns << QStringLiteral("*.") + QString::fromStdString(ending);
  // The dialog matches names without regard to case, so *.jpg also shows PHOTO.JPG.
  return QStringLiteral("Images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

QString PagesNote(const QString& path, std::uint32_t pages) {
  return QStringLiteral("%1 holds %2 pages; the first one is open").arg(QFileInfo(path).fileName()).arg(pages);
}

void CTilvaxApp::OpenPanel(PanelKind kind) {
  if (Panel(kind)) return;  // an open panel is neither shown again nor raised
  QWidget* owner = mainFrame_.get();
  if (kind == PanelKind::Properties && Panel(PanelKind::Inspect)) owner = Panel(PanelKind::Inspect);
  CPanel* panel = CreatePanelWindow(kind, owner);
  if (!panel) return;
  slots_[std::size_t(kind)] = panel;
  panel->OnClosed = [this, kind] {
    slots_[std::size_t(kind)] = nullptr;
    // Closing the instructions is one of the ways to finish picking.
    if (kind == PanelKind::Message) EndPickGroups();
  };
  panel->Opened();
  panel->Refresh();
  if (mainFrame_->isVisible())
    ShowPanel(panel);
  else
    waitingPanels_.push_back(panel);
  if (kind != PanelKind::Segment) return;
  // The panel's first segmentation may be refused for want of memory; the panel and those
  // opened after it are there all the same, and the image stays unsegmented.
  try {
    SegmentPanelInitialised();
  } catch (const std::bad_alloc& failure) {
    ShowOutOfMemory(failure);
  }
}

// A tool window of its owner (the main window, or Inspect for Properties), so window managers
// keep it above that owner.
void CTilvaxApp::ShowPanel(CPanel* panel) {
  panel->PrepareSize();
  PlacePanel(panel);
  panel->show();
}

QRect CTilvaxApp::PanelArea() const {
  QScreen* screen = mainFrame_->screen();
  return screen ? screen->availableGeometry() : QRect();
}

std::vector<CPanel*> CTilvaxApp::PanelsOnScreen(const CPanel* coming) const {
  std::vector<CPanel*> panels;
  for (const QPointer<CPanel>& slot : slots_)
    if (slot && (slot->isVisible() || slot == coming)) panels.push_back(slot);
  return panels;
}

QList<QRect> CTilvaxApp::DocumentWindowFrames() const {
  QList<QRect> frames;
  for (CChildFrame* child : mainFrame_->DocumentWindows())
    frames.append(QRect(child->mapToGlobal(QPoint(0, 0)), child->frameSize()));
  return frames;
}

void CTilvaxApp::PlacePanel(CPanel* panel) {
  const QRect area = PanelArea();
  const QList<QRect> keepClear = mainFrame_->KeepClear();
  QList<QRect> occupied = keepClear;
  for (CPanel* other : PanelsOnScreen(nullptr))
    if (other != panel) occupied.append(other->FrameRect());
  const QRect preferred = KeepInside(panel->PreferredFrame(panel->parentWidget()), area);
  // Beside the images if there is room, over them if there is not.
  for (const QList<QRect>& avoid : {occupied + DocumentWindowFrames(), occupied}) {
    std::optional<QRect> place = FreePlace(preferred.size(), preferred, area, avoid);
    if (!place) place = FreePlace(panel->MinimumFrameSize(), preferred, area, avoid);
    if (place) {
      panel->PlaceFrame(*place);
      return;
    }
  }
  // No room beside the others: all of them make room together.
  const std::vector<CPanel*> panels = PanelsOnScreen(panel);
  std::vector<QSize> sizes, minimum;
  for (CPanel* p : panels) {
    sizes.push_back(p->FrameRect().size());
    minimum.push_back(p->MinimumFrameSize());
  }
  std::vector<QRect> frames;
  for (const QList<QRect>& avoid : {keepClear + DocumentWindowFrames(), keepClear}) {
    if (frames.empty()) frames = PackFrames(sizes, area, avoid);
    if (frames.empty()) frames = PackFrames(minimum, area, avoid);
  }
  if (frames.empty()) {
    panel->PlaceFrame(preferred);  // a screen too small for them all: where the registry says
    return;
  }
  for (std::size_t k = 0; k < panels.size(); ++k) panels[k]->PlaceFrame(frames[k]);
}

void CTilvaxApp::ArrangePanels() {
  const std::vector<CPanel*> panels = PanelsOnScreen(nullptr);
  const QRect area = PanelArea();
  std::vector<PanelFrameRequest> requests;
  for (CPanel* p : panels) {
    p->PrepareSize();
    requests.push_back({KeepInside(p->PreferredFrame(p->parentWidget()), area), p->MinimumFrameSize()});
  }
  std::vector<QRect> frames = ArrangeFrames(requests, area, mainFrame_->KeepClear() + DocumentWindowFrames());
  if (frames.empty()) frames = ArrangeFrames(requests, area, mainFrame_->KeepClear());
  for (std::size_t k = 0; k < frames.size(); ++k) panels[k]->PlaceFrame(frames[k]);
}

void CTilvaxApp::OpenToolPanels() {
  for (PanelKind kind : ToolPanelOrder) OpenPanel(kind);
}

// Hiding is not closing: the panels keep their slots, OnClosed does not run, and they can be shown
// again.
void CTilvaxApp::ShowAllPanels(bool visible) {
  for (PanelKind kind : ShowAllOrder)
    if (CPanel* panel = Panel(kind)) panel->setVisible(visible);
}

void CTilvaxApp::ClosePanel(PanelKind kind) {
  if (CPanel* panel = Panel(kind)) panel->close();
}

void CTilvaxApp::RefreshPanel(PanelKind kind) {
  if (CPanel* panel = Panel(kind)) panel->Refresh();
}

void CTilvaxApp::ShowAbout() {
  QDialog about(mainFrame_.get());
  about.setWindowTitle(QStringLiteral("About Tilvax"));
  about.setObjectName(QStringLiteral("About Tilvax"));
  auto* layout = new QVBoxLayout(&about);
  auto* icon = new QLabel(&about);
  const QIcon programIcon = QApplication::windowIcon();
  icon->setPixmap((programIcon.isNull() ? about.style()->standardIcon(QStyle::SP_MessageBoxInformation) : programIcon)
                      .pixmap(32, 32));
  layout->addWidget(icon);
  layout->addWidget(new QLabel(QStringLiteral("Version 0"), &about));
  auto* ok = new QPushButton(QStringLiteral("OK"), &about);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
  // With a font 8 pixels wide on average and 16 high, this gives 235 * 8 / 4 = 470 by 88 * 16 / 8
  // = 176 pixels.
  const QPoint size = DialogUnitsToPixels(235, 88);
  about.resize(size.x(), size.y());
  about.exec();
}

// Moves a path already listed to the front instead of repeating it: adding C to A, B, C gives C,
// A, B. The oldest entries drop off beyond RecentFileCount.
void CTilvaxApp::AddToRecentFiles(const QString& path) {
  recentFiles_.removeAll(path);
  recentFiles_.prepend(path);
  while (recentFiles_.size() > RecentFileCount) recentFiles_.removeLast();
  SaveRecentFiles();
  if (mainFrame_) mainFrame_->UpdateRecentFileMenu();
}

void CTilvaxApp::RemoveFromRecentFiles(int index) {
  if (index < 0 || index >= recentFiles_.size()) return;
  recentFiles_.removeAt(index);
  SaveRecentFiles();
  if (mainFrame_) mainFrame_->UpdateRecentFileMenu();
}

void CTilvaxApp::LoadRecentFiles() {
  QSettings settings;
  settings.beginGroup(QString::fromUtf8(RecentFileSection));
  recentFiles_.clear();
  for (int k = 1; k <= RecentFileCount; ++k) {
    const QString path = settings.value(QStringLiteral("File%1").arg(k)).toString();
    // Missing or empty keys are skipped and the list closes up: File1 and File3 alone become
    // entries 0 and 1.
    if (!path.isEmpty()) recentFiles_.append(path);
  }
}

void CTilvaxApp::SaveRecentFiles() const {
  QSettings settings;
  settings.beginGroup(QString::fromUtf8(RecentFileSection));
  // Runs to the maximum, not to the list's size, so that old keys are removed: when the list
  // shrinks from three to two, File3 would otherwise return at the next start.
  for (int k = 1; k <= RecentFileCount; ++k) {
    const QString key = QStringLiteral("File%1").arg(k);
    if (k <= recentFiles_.size())
      settings.setValue(key, recentFiles_[k - 1]);
    else
      settings.remove(key);
  }
}
