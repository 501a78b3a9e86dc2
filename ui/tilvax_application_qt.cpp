#include "ui/tilvax_application_qt.h"

#include <new>

#include "model/shell.h"
#include "operations/memory_guard.h"
#include "ui/child_frame_qt.h"
#include "ui/main_frame_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

namespace {

void ShowWhatIsLeft() {
  CTilvaxApp* app = CTilvaxApp::Instance();
  if (app == nullptr) return;
  if (CMainFrame* frame = app->MainFrame())
    for (CChildFrame* child : frame->DocumentWindows()) child->View()->Refresh();
  for (int kind = 0; kind < int(PanelKind::Count); ++kind) app->RefreshPanel(PanelKind(kind));
}

}  // namespace

bool TilvaxApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc& failure) {
    ShowOutOfMemory(failure);
    ShowWhatIsLeft();
    return true;
  }
}
