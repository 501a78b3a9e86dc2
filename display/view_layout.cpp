#include "display/view_layout.h"

#include <algorithm>
#include <cmath>

void ResetViewState(ViewState& v, std::uint32_t width, std::uint32_t height) {
  const int zoomLevel = v.ZoomLevel;
  v = ViewState{};
  v.ZoomLevel = zoomLevel;
  v.SourceRect = {0, 0, int(width), int(height)};
  v.ZoomCentreX = int(width / 2);
  v.ZoomCentreY = int(height / 2);
  if (width == 0 || height == 0) return;
  const std::uint32_t start = std::min(1200u / width, 1000u / height);
  v.Magnification = double(start);
  v.ZoomLevel = int(start) - 3;
}

double MagnificationOfLevel(int level) {
  return level >= 0 ? double(level + 1) : 1.0 / double(1 - level);
}

double ScreenFit(std::uint32_t width, std::uint32_t height, int screenWidth, int screenHeight) {
  const double w = double(width) + 40, h = double(height) + 24;
  const double fit = std::min(std::floor(double(screenWidth) / w), std::floor(double(screenHeight) / h));
  if (fit >= 1) return fit;
  return std::max(std::min(double(screenWidth) / w, double(screenHeight) / h), 1e-3);
}

namespace {

void ScaleForLevel(ViewState& v, std::uint32_t width, std::uint32_t height, double fit) {
  v.Magnification = MagnificationOfLevel(v.ZoomLevel);
  v.DisplayScale = std::min(v.Magnification, fit);
  v.DisplayWidth = int(double(width) * v.DisplayScale);
  v.DisplayHeight = int(double(height) * v.DisplayScale);
}

int CentredOrigin(int centre, int shown, int full) {
  return std::clamp(centre - shown / 2, 0, std::max(full - shown, 0));
}

}  // namespace

void ComputeLayout(ViewState& v, std::uint32_t width, std::uint32_t height, int screenWidth, int screenHeight) {
  const double fit = ScreenFit(width, height, screenWidth, screenHeight);
  ScaleForLevel(v, width, height, fit);
  // Raising the level widens the drawing only while the magnification, not the screen fit,
  // limits it. Raising a capped level would make no difference to the drawing, yet it would
  // climb by one on every draw and undo every zoom-out click.
  if (v.DisplayWidth < 100 && v.Magnification < fit) {
    ++v.ZoomLevel;
    ScaleForLevel(v, width, height, fit);
  }
  const double shownPart = v.DisplayScale / v.Magnification;
  // At least one pixel: a tiny image magnified beyond the fit shows a part of one pixel,
  // which truncates to an empty source that would draw nothing.
  v.SourceRect.Width = std::min(std::max(int(double(width) * shownPart), 1), int(width));
  v.SourceRect.Height = std::min(std::max(int(double(height) * shownPart), 1), int(height));
  v.SourceRect.X = CentredOrigin(v.ZoomCentreX, v.SourceRect.Width, int(width));
  v.SourceRect.Y = CentredOrigin(v.ZoomCentreY, v.SourceRect.Height, int(height));
}

ImagePoint ImagePos(const ViewState& v, std::uint32_t width, std::uint32_t height, int cx, int cy) {
  // floor rather than truncation, so a drag that leaves the view to the left or above is
  // outside the image instead of landing on its first column or row.
  ImagePoint p;
  p.X = int(std::floor(double(cx) / v.Magnification)) + v.SourceRect.X;
  p.Y = int(std::floor(double(v.DisplayHeight - cy) / v.Magnification)) + v.SourceRect.Y;
  p.Inside = p.X >= 0 && p.Y >= 0 && p.X < int(width) && p.Y < int(height);
  return p;
}
