/*
 * Builds a column of push buttons from two tables: the first table fills the titled box and the
 * second continues below it. Each button gets a guarded command that hands its mode to
 * ConnectPanelButton(), and the class adds no state of its own.
 */
#include "ui/connect_panel_qt.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/panel_modes.h"
#include "operations/connect_commands.h"
#include "ui/command_guard_qt.h"
#include "ui/panel_controls_qt.h"

namespace {

struct ConnectButton {
  const char* Text;
  ConnectModeKind Mode;
};
// The order in the table is the order of the buttons from top to bottom.
constexpr ConnectButton NearestButtons[] = {
    {"&Full", ConnectModeKind::Full}, {"&Partly", ConnectModeKind::Partly}, {"&Only Pairs", ConnectModeKind::OnlyPairs},
};
constexpr ConnectButton OtherButtons[] = {{"&Holes to Parent", ConnectModeKind::HolesToParent},
                                          {"&Selected", ConnectModeKind::Selected},
                                          {"&Same Parent", ConnectModeKind::SameParent}};

}  // namespace

CConnectPanel::CConnectPanel(QWidget* owner) : CPanel(PanelKind::Connect, owner) {
  // The panel's OK is hidden but still the default: Enter closes it as Escape does.
  CloseOnEnter();
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Nearest neigbour"), this);
  auto* boxLayout = new QVBoxLayout(box);
  layout->addWidget(box);
  const auto add = [this](QWidget* parent, QVBoxLayout* to, const ConnectButton& b) {
    QPushButton* button = MakeButton(b.Text, parent);
    to->addWidget(button);
    // The slot outlives this call, so it captures a copy of the mode and not the parameter b.
    const ConnectModeKind mode = b.Mode;
    connect(button, &QPushButton::clicked, this, Command([mode] { ConnectPanelButton(mode); }));
  };
  for (const ConnectButton& b : NearestButtons) add(box, boxLayout, b);
  for (const ConnectButton& b : OtherButtons) add(this, layout, b);
}
