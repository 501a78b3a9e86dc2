// The window of each kind of tool panel this program has.
#include "ui/code_panel_qt.h"
#include "ui/connect_panel_qt.h"
#include "ui/display_options_panel_qt.h"
#include "ui/distance_panel_qt.h"
#include "ui/inspect_panel_qt.h"
#include "ui/message_panel_qt.h"
#include "ui/mouse_panel_qt.h"
#include "ui/properties_panel_qt.h"
#include "ui/segment_panel_qt.h"
#include "ui/select_panel_qt.h"
#include "ui/set_unit_panel_qt.h"
#include "ui/slider_action_panel_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/trans_panel_qt.h"

// Creates the window hidden and unregistered; CTilvaxApp::OpenPanel stores it in its slot, starts
// it and shows it. The caller need not delete it: the CPanel constructor sets WA_DeleteOnClose,
// and `owner`, if any, deletes it as a child when it is destroyed first.
CPanel* CreatePanelWindow(PanelKind kind, QWidget* owner) {
  switch (kind) {
    case PanelKind::Mouse: return new CMousePanel(owner);
    case PanelKind::Segment: return new CSegmentPanel(owner);
    case PanelKind::SliderAction: return new CSliderActionPanel(owner);
    case PanelKind::Connect: return new CConnectPanel(owner);
    case PanelKind::Select: return new CSelectPanel(owner);
    case PanelKind::DisplayOptions: return new CDisplayOptionsPanel(owner);
    case PanelKind::Distance: return new CDistancePanel(owner);
    case PanelKind::HtmlSvgCode: return new CCodePanel(owner);
    case PanelKind::Inspect: return new CInspectPanel(owner);
    case PanelKind::Properties: return new CPropertiesPanel(owner);
    case PanelKind::Message: return new CMessagePanel(owner);
    case PanelKind::SetUnit: return new CSetUnitPanel(owner);
    case PanelKind::Trans: return new CTransPanel(owner);
    // A kind with no case above, such as PanelKind::Count, gives null, on which OpenPanel returns
    // before it stores anything in a slot.
    default: return nullptr;
  }
}
