// The modes the panels choose: the values of Settings::MouseMode and Settings::ConnectMode.
// The numbers are the codes the settings hold; each panel lists its buttons in an order of
// its own.
#pragma once

// What a mouse button does in an image view (operations/mouse_modes.h).
enum class MouseModeKind : int { Info = 0, Select = 1, Zoom = 2, Rotate = 3, Merge = 4, PickGroups = 5 };

// The rule by which Connect joins segments (analysis/connect.h).
enum class ConnectModeKind : int {
  Full = 0, Partly = 1, OnlyPairs = 2, HolesToParent = 3, Selected = 4, SameParent = 5
};
inline constexpr int ConnectModeCount = 6;
