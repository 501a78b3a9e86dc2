#include "ui/mouse_panel_qt.h"

#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/mouse_modes.h"
#include "ui/panel_controls_qt.h"
#include "ui/tilvax_app_qt.h"

CMousePanel::CMousePanel(QWidget* owner) : CPanel(PanelKind::Mouse, owner) {
  auto* layout = new QVBoxLayout(this);
  modes_ = AddRadios(this, layout,
                     {{"&Info", MouseInfo}, {"&Zoom", MouseZoom}, {"&Rotate", MouseRotate},
                      {"&Select", MouseSelect}, {"&Merge", MouseMerge}, {"&Pick Groups", MousePickGroups}});
  connect(modes_, &QButtonGroup::idClicked, this, [](int mode) {
    AppSettings().MouseMode = mode;
    // Picking groups happens on the image alone, so the tool panels step aside (they keep
    // their slots).
    if (mode == MousePickGroups && CTilvaxApp::Instance()) CTilvaxApp::Instance()->ShowAllPanels(false);
  });
}

void CMousePanel::Refresh() { CheckRadio(modes_, AppSettings().MouseMode); }
