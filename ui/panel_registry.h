// The registry of tool panels: each kind has one slot in the application, a caption and an
// initial placement in dialog units relative to its owner (the main window, or the Inspect
// panel for Properties). Dialog units are a quarter of the font's average character width
// horizontally and an eighth of its height vertically.
#pragma once

#include "model/shell.h"

struct PanelInfo {
  const char* Caption;
  int X, Y, Width, Height;   // dialog units
  bool HiddenByPickGroups;   // hidden when the Pick Groups mouse mode starts
};

const PanelInfo& PanelRegistry(PanelKind kind);

// The kinds OpenToolPanels opens, in order (Segment opens Slider Action in turn).
inline constexpr PanelKind ToolPanelOrder[] = {PanelKind::Connect, PanelKind::Select, PanelKind::Mouse,
                                               PanelKind::DisplayOptions, PanelKind::Segment};
// The order in which a show or hide reaches the open panels.
inline constexpr PanelKind ShowAllOrder[] = {
    PanelKind::Mouse,   PanelKind::Select,  PanelKind::Segment,        PanelKind::SliderAction,
    PanelKind::Inspect, PanelKind::Connect, PanelKind::DisplayOptions, PanelKind::Distance};
