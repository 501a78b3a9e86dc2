// The zoom model of an image view: which part of the image is shown, how large, and which
// image pixel lies under a point of the view.
//
// Image positions are column x from the left and row y from the bottom (row 0 is the first
// stored row), as everywhere in the analysis. Client positions are the view's own pixels,
// (0, 0) at the top-left. A zoom level L >= 0 magnifies by L + 1; L < 0 shrinks by
// 1 / (1 - L). The drawn area is never wider than the screen fit allows; when the fit caps
// the scale below the magnification, only the part of the image that fits is shown, still
// at the requested magnification, centred on ZoomCentre and pushed inside the image.
#pragma once

#include <cstdint>
#include <vector>

struct ImageRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

struct ImagePoint {
  int X = 0, Y = 0;
  bool Inside = false;  // within 0 <= X < width, 0 <= Y < height
};

struct ViewState {
  int ZoomLevel = 0;
  double Magnification = 1;  // screen pixels per image pixel the level asks for
  double DisplayScale = 1;   // the scale applied to the drawn size, min(Magnification, fit)
  int ZoomCentreX = 0, ZoomCentreY = 0;
  ImageRect SourceRect;       // image pixels shown
  int DisplayWidth = 0, DisplayHeight = 0;  // screen pixels drawn
  int LastX = 0, LastY = 0;   // image position of the previous mouse event

  // Held states persist between events; the event flags are true only while one event is handled.
  bool LeftHeld = false, RightHeld = false;
  bool MiddleDown = false, LeftDown = false, LeftUp = false;
  bool RightDown = false, RightUp = false, Moved = false;
  bool Cropped = false;

  // The segments a Merge stroke has crossed, in stroke order, from its first movement to
  // the release; a segment re-entered is listed again.
  std::vector<std::uint32_t> MergeStroke;
  bool MergeStrokeOpen = false;
};

// The first-use reset: flags cleared, the whole image as source, the start zoom level
// min(1200 div width, 1000 div height) - 3, centred on the image.
void ResetViewState(ViewState& v, std::uint32_t width, std::uint32_t height);
// Screen pixels per image pixel of level `level`.
double MagnificationOfLevel(int level);
// How many times the image (with room for the frame) fits the screen: a whole number when it
// fits at least once, otherwise the fraction that does fit, so a huge image is shown scaled
// down instead of with no size.
double ScreenFit(std::uint32_t width, std::uint32_t height, int screenWidth, int screenHeight);
// Magnification, DisplayScale, DisplaySize and SourceRect for the current level; raises the
// level once when the drawn width would fall below 100 pixels and the screen fit does not cap
// it. The source is at least one pixel wide and high.
void ComputeLayout(ViewState& v, std::uint32_t width, std::uint32_t height, int screenWidth, int screenHeight);
// The image position under client position (cx, cy).
ImagePoint ImagePos(const ViewState& v, std::uint32_t width, std::uint32_t height, int cx, int cy);
