/*
 * Shows the out-of-memory message first, then refreshes the view of every document window and each
 * kind of panel, so that none keeps showing an abandoned operation's half-finished state.
 */
#include "ui/command_guard_qt.h"

#include "operations/memory_guard.h"
#include "ui/child_frame_qt.h"
#include "ui/main_frame_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

void ReportFailedCommand(const std::bad_alloc& failure) {
  ShowOutOfMemory(failure);
  CTilvaxApp* app = CTilvaxApp::Instance();
  if (app == nullptr) return;
  if (CMainFrame* frame = app->MainFrame())
    for (CChildFrame* child : frame->DocumentWindows()) child->View()->Refresh();
  for (int kind = 0; kind < int(PanelKind::Count); ++kind) app->RefreshPanel(PanelKind(kind));
}
