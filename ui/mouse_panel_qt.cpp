/*
 * Radio clicks become mouse mode changes, and a refresh goes the other way, from the stored
 * setting to the checked radio.
 */
#include "ui/mouse_panel_qt.h"

#include <QVBoxLayout>

#include "model/settings.h"
#include "operations/mouse_modes.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

CMousePanel::CMousePanel(QWidget* owner) : CPanel(PanelKind::Mouse, owner) {
  auto* layout = new QVBoxLayout(this);
  // The button group's ids are the modes' codes.
  const auto id = [](MouseModeKind mode) { return int(mode); };
  modes_ = AddRadios(this, layout,
                     {{"&Info", id(MouseModeKind::Info)}, {"&Zoom", id(MouseModeKind::Zoom)},
                      {"&Rotate", id(MouseModeKind::Rotate)}, {"&Select", id(MouseModeKind::Select)},
                      {"&Merge", id(MouseModeKind::Merge)}, {"&Pick Groups", id(MouseModeKind::PickGroups)}});
  // idClicked fires on user clicks, not on setChecked, so Refresh cannot choose a mode again.
  connect(modes_, &QButtonGroup::idClicked, this, Command([](int mode) { ChooseMouseMode(MouseModeKind(mode)); }));
}

// A stored mode without a radio here leaves all six unchecked.
void CMousePanel::Refresh() { CheckRadio(modes_, int(AppSettings().MouseMode)); }
