// What the Segment and Slider Action panels' controls do. The Qt panels only show the
// settings and call these. With no current document the settings are still stored.
//
// Segment panel initialisation (on opening, and whenever the Slider Action panel's Threshold
// radio changes the method): the window shows the radio of AppSettings().SegmentMethod and
// WatershedPasses in the edit box; then SegmentPanelInitialised opens the Slider Action panel
// if it is not open and, as writing the box counts as an edit, segments once.
#pragma once

#include <string>

// What follows the Segment panel's (re)initialisation, after the window has shown its state.
void SegmentPanelInitialised();

// A method radio of the Segment panel (Threshold, Watershed, Label, Binarize, Edge Dif).
void ChooseSegmentMethod(int method);
// The Watershed edit box changed: the decimal number at the start of its first line (at
// most 10 characters) modulo 256 becomes WatershedPasses; then segments again.
void WatershedPassesEdited(const std::string& text);
// The value WatershedPassesEdited stores for a text.
int ParseWatershedPasses(const std::string& text);

// A mode radio of the Slider Action panel: PreBlurring, Threshold or Grow.
void ChooseSliderMode(int mode);
// The "Pixels" checkbox.
void SetPixelsMode(bool on);
// Trackbar notifications: the thumb moved while dragged, and the thumb was released.
void TrackbarDragged(int position);
void TrackbarReleased(int position);
