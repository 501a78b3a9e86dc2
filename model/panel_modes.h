// The modes a panel chooses: the values of Settings::MouseMode. The numbers are the codes the
// settings hold; the panel lists its buttons in an order of its own.
#pragma once

// What a mouse button does in an image view (operations/mouse_modes.h).
enum class MouseModeKind : int { Info = 0, Select = 1, Zoom = 2, Rotate = 3, Merge = 4, PickGroups = 5 };
