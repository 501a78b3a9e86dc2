#include "ui/mouse_panel_qt.h"

#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/mouse_modes.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

CMousePanel::CMousePanel(QWidget* owner) : CPanel(PanelKind::Mouse, owner) {
  auto* layout = new QVBoxLayout(this);
  modes_ = AddRadios(this, layout,
                     {{"&Info", MouseInfo}, {"&Zoom", MouseZoom}, {"&Rotate", MouseRotate},
                      {"&Select", MouseSelect}, {"&Merge", MouseMerge}, {"&Pick Groups", MousePickGroups}});
  connect(modes_, &QButtonGroup::idClicked, this, Command([](int mode) { ChooseMouseMode(mode); }));
}

void CMousePanel::Refresh() { CheckRadio(modes_, AppSettings().MouseMode); }
