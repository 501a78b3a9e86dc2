// What a mouse event or a key does in an image view, by the process-wide mouse mode
// (AppSettings().MouseMode): Info picks the segment under the held left button, Select paints
// (left) or erases (right) the selection along strokes, Zoom changes the zoom level around the
// clicked point and crops to the shown part on a middle click, Rotate turns the image after a
// left drag and pans a magnified view with the right button, Merge joins the segments a
// stroke crosses. The window layer records the button flags in the ViewState, makes sure the
// view has had its first-use reset, and calls these.
//
// Every segment looked up is LabelAt of the pixel under the mouse, PixelCount meaning none; a
// position outside the image picks nothing.
#pragma once

#include <cstdint>

#include "display/view_layout.h"
#include "model/panel_modes.h"
#include "model/segmenter.h"

// The segment last entered with the left button held in Info mode or last clicked in Zoom
// mode; 0 at start. Shared by all views.

// One movement of a Merge stroke from (v.LastX, v.LastY) to image position (x, y): opens the
// stroke on its first movement and appends the segments the line crosses.
void ContinueMergeStroke(ViewState& v, Segmenter& s, int x, int y);
// The release of a Merge stroke: merges what it collected, taking in the enclosed segments
// for the left button, and closes the stroke. Nothing when no stroke is open.
void EndMergeStroke(ViewState& v, Segmenter& s, bool leftButton);

// One mouse event at client position (cx, cy), after the flags of the event are set.
void HandleMouse(ViewState& v, Segmenter& s, int cx, int cy);
// One notch of the mouse wheel at client position (cx, cy), in any mouse mode: what a Zoom
// mode left click (zoomIn) or right click there does.
void ZoomByWheel(ViewState& v, Segmenter& s, int cx, int cy, bool zoomIn);
// A key released in a view (the unshifted key code, 'N' for N): A, S, L, C and 1, 2, 3 work
// on the example groups, N normalises the colours.
void HandleKey(int key);
// A Mouse panel radio: the mode is stored; Pick Groups starts picking colour groups, which
// happens on the image alone, so the tool panels step aside.
void ChooseMouseMode(MouseModeKind mode);

// Selects or deselects one segment, keeping SelectedCount and SelectedArea in step and
// painting its contour in the selected or rejected style. False when nothing changed.
bool SelectSegment(Segmenter& s, std::uint32_t segment);
bool DeselectSegment(Segmenter& s, std::uint32_t segment);
