// Where the tool panels go on the screen. Rectangles here are whole frames (the window
// manager's title bar and borders included) in screen coordinates. A placement covers no other
// panel and nothing the main window keeps clear (its title and menu bar, its status bar), and
// lies inside the screen's available area.
//
// Strategy: a panel goes to its registry place when that is free; otherwise to the free place
// nearest to it, found among the positions that touch the area's edges or another frame (a
// free place can always be slid until it touches something, so no better one is missed at
// those sizes). When one panel finds no place, all are packed afresh: tallest first, each into
// the free rectangle whose top right corner is highest and then furthest right (the image
// windows open at the top left), at their own sizes or else at their minimum sizes.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

struct PanelFrameRequest {
  QRect Preferred;  // the registry place, at the size the panel has
  QSize Minimum;    // the smallest frame its layout allows
};

// The free frame of `size` nearest to `preferred`'s top left corner, or none.
std::optional<QRect> FreePlace(const QSize& size, const QRect& preferred, const QRect& area,
                               const QList<QRect>& occupied);

// Frames for all panels together, in their order: each at its preferred place when that is
// free, else at the nearest free place; failing that, all packed afresh. Empty when even the
// packing at minimum sizes finds no room for every panel.
std::vector<QRect> ArrangeFrames(const std::vector<PanelFrameRequest>& panels, const QRect& area,
                                 const QList<QRect>& keepClear);

// The packing alone (tallest first from the top right corner), at the given sizes; empty when
// they do not all fit.
std::vector<QRect> PackFrames(const std::vector<QSize>& sizes, const QRect& area, const QList<QRect>& keepClear);

// True when no two of the frames intersect.
bool NoneOverlap(const std::vector<QRect>& frames);
