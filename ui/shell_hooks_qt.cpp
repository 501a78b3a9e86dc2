// The Qt implementation of the shell hooks, installed by StartUp.
#include <QMessageBox>
#include <QStatusBar>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "ui/child_frame_qt.h"
#include "ui/clipboard_qt.h"
#include "ui/main_frame_qt.h"
#include "ui/slider_action_panel_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

namespace {

// Application-modal, no owner window, only an OK button.
void ShowModalMessage(const std::string& text, const std::string& caption) {
  // exec() runs its own event loop, so the caller continues only after the box is closed.
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

// Fills each hook with a call to the application or its main window. StartUp runs this before it
// creates the main window, so hooks that use the window test MainFrame() first and do nothing
// while it is null.
void InstallQtShell(CTilvaxApp& app) {
  ShellHooks hooks;
  hooks.ShowMessage = ShowModalMessage;
  hooks.OpenToolPanels = [&app] { app.OpenToolPanels(); };
  hooks.RepaintViews = [&app](CTilvaxDoc* doc) {
    if (!app.MainFrame()) return;
    // A document without a window, such as one still being opened, is skipped.
    if (CChildFrame* frame = app.MainFrame()->FindDocumentWindow(doc)) frame->View()->Refresh();
  };
  hooks.IsPanelOpen = [&app](PanelKind kind) { return app.IsPanelOpen(kind); };
  hooks.RefreshPanel = [&app](PanelKind kind) { app.RefreshPanel(kind); };
  hooks.ReadClipboardBitmap = [] { return ReadClipboardBitmap(); };
  hooks.WriteClipboardText = [](const std::string& text) { WriteClipboardText(text); };
  hooks.OpenPanel = [&app](PanelKind kind) { app.OpenPanel(kind); };
  hooks.ShowAllPanels = [&app](bool visible) { app.ShowAllPanels(visible); };
  hooks.SetTrackbarPosition = [&app](int position) {
    // With the panel closed the pointer is null, the cast gives null too, and the position is
    // dropped.
    if (auto* panel = dynamic_cast<CSliderActionPanel*>(app.Panel(PanelKind::SliderAction))) panel->SetPosition(position);
  };
  hooks.ClosePanel = [&app](PanelKind kind) { app.ClosePanel(kind); };
  hooks.ShowStatus = [&app](const std::string& text) {
    if (app.MainFrame()) app.MainFrame()->ShowStatus(QString::fromStdString(text));
  };
  hooks.AnalysisProgress = [&app](AnalysisPhase phase) {
    if (!app.MainFrame()) return;
    BusyIndicator& busy = app.MainFrame()->Busy();
    if (phase == AnalysisPhase::Begin) {
      const Segmenter* s = CurrentSegmenter();
      const Settings& set = AppSettings();
      // Doubling the method leaves the lowest bit for the preview flag, so each pair has its own
      // number: a method value of 3 gives 6 without DragPreview and 7 with it. Without a current
      // segmenter the size is passed as 0.
      busy.Begin(2 * set.SegmentMethod + (set.DragPreview ? 1 : 0), s ? s->PixelCount : 0);
    } else if (phase == AnalysisPhase::Step) {
      busy.Step();
    } else {
      busy.End();
    }
  };
  InstallShell(std::move(hooks));
}
