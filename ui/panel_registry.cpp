/*
 * Keeps the constant caption, placement and pick-groups flag of each tool panel in one table and
 * hands out its rows by reference.
 */
#include "ui/panel_registry.h"

#include <array>

namespace {

// Indexed by PanelKind.
constexpr std::array<PanelInfo, std::size_t(PanelKind::Count)> Registry = {{
    {"Mouse", 500, 0, 71, 100, true},
    {"Segment", 500, 150, 75, 122, true},
    {"Slider Action", 100, 500, 240, 50, true},
    {"Connect", 575, 0, 90, 140, true},
    {"Select", 580, 195, 150, 220, true},
    {"Inspect", 575, 165, 100, 280, true},
    {"Properties", -2, 100, 100, 322, false},
    {"Display Options", 500, 300, 256, 102, true},
    {"Distance", 300, 100, 90, 140, true},
    {"Set Unit", 360, 260, 211, 129, false},
    {"HTML/SVG Code", 400, 200, 370, 260, false},
    {"Trans", 600, 0, 80, 100, false},
    {"Message", 300, 0, 160, 60, false},
}};

}  // namespace

// The kind indexes the table unchecked, so it must be below PanelKind::Count.
const PanelInfo& PanelRegistry(PanelKind kind) { return Registry[std::size_t(kind)]; }
