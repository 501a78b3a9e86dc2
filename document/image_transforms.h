// The geometric resampling of a document's image: rotation, crop and perspective, all
// nearest-neighbour and in place in PackedImage (same size, or smaller for a crop).
//
// Rotation and perspective always read UntransformedImage, the copy taken before the first
// transform, so they replace one another instead of accumulating; a crop reads the current
// image, so crops nest. Coordinates are columns x and rows y from the bottom; the centre used
// by rotation and perspective is (Width div 2, Height div 2).
//
// These only change pixels and sizes. Attaching the new image, refilling the display and
// repainting are the operation's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "codegen/polygon_reduction.h"
#include "model/segmenter.h"

class CTilvaxDoc;

// Copies PackedImage and its size into UntransformedImage unless a copy already exists.
void SaveUntransformed(Segmenter& s);
// A copy exists and no longer has the image's size: the image was cropped since.
bool IsCropped(const Segmenter& s);

// PackedImage = UntransformedImage turned by `angle` radians about the centre; positions
// that fall outside come in from the opposite edge. Saves the copy first.
void ResampleRotation(Segmenter& s, double angle);

// The perspective of a horizon through (X, Y), in centred coordinates, perpendicular to the
// direction from the centre to that point, with scale K along that direction.
struct Perspective {
  double X = 0, Y = 0, K = 1;
};
// Why a perspective cannot be applied (no horizon, a scale that is not positive), or nothing.
std::optional<std::string> PerspectiveFault(const Perspective& p);
// PackedImage = UntransformedImage seen in perspective (Warp), or a photographed plane made
// flat again (Unwarp, `inverse`). Output pixels with no source, or on or beyond the horizon,
// are black. Saves the copy first. False, changing nothing, when PerspectiveFault objects.
bool ResamplePerspective(Segmenter& s, const Perspective& p, bool inverse);

// Crops the document's image to cw x ch pixels from (x0, y0): the rows become the rectangle,
// the Segmenter and the bitmap take the smaller size. Saves the copy first. False, changing
// nothing, when the rectangle is the whole image or does not lie inside it.
bool CropPackedImage(CTilvaxDoc& doc, std::int64_t x0, std::int64_t y0, std::int64_t cw, std::int64_t ch);

// The perspective that makes the quadrilateral of four outline corners (in outline order, as
// the reduced outline lists them) a rectangle again. The vanishing points of opposite sides
// are intersected as homogeneous lines, so vertical and parallel sides are fine; nothing when
// no finite horizon off the centre exists (a rectangle seen straight on).
std::optional<Perspective> EstimateHorizon(std::uint32_t width, std::uint32_t height,
                                           const std::array<ContourPoint, 4>& corners);
