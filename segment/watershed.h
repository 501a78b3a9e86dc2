// Watershed segmentation: cut the image along ridges of colour gradient.
//
// Planes:
// - channel plane: float[Width*Height], pixel p = x + Width*y (see segmenter.h);
// - corner plane: float[(Width+1)*(Height+1)], indexed like crack vertices,
//   v = x + (Width+1)*y: the mean of the up to four pixels around corner (x, y), the image
//   edge repeated outwards;
// - gradient plane: float[Width*Height], the Roberts cross of the corner planes, summed over
//   the channels of the distance measure (Segmenter::GradientPlane while Watershed runs).
// Classes: during Watershed the class of a pixel is the pixel index of its basin's seed, so
// every class is below PixelCount; PixelCount marks a pixel not yet flooded.
//
// The method floods basins once on the raw gradient, then runs WatershedPasses passes. Each
// pass smooths the corner planes further with a box window of the next Fibonacci-like size
// (3, 5, 8, 13, ...), and relabels each basin with the pixel its seed drains to on the smoothed
// gradient, so basins draining to the same place merge.
#pragma once

#include <cstdint>
#include <vector>

#include "model/segmenter.h"
#include "model/settings.h"

// The corner plane of one channel plane.
std::vector<float> CornerPlane(const std::vector<float>& channel, std::uint32_t width, std::uint32_t height);

// Adds the Roberts cross of a corner plane, (k(x,y) - k(x+1,y+1))^2 + (k(x+1,y) - k(x,y+1))^2,
// to `gradient`; an empty `gradient` is first made a zero plane of width*height values.
void RobertsGradient(const std::vector<float>& corners, std::uint32_t width, std::uint32_t height,
                     std::vector<float>& gradient);

// Box mean of a grid over windows i-d .. i+d, d = (size-1) div 2, clipped to the grid, rows
// first, then columns; every position divides by the number of positions its window covers.
// The input plane is consumed (its storage holds the result).
std::vector<float> BoxMeanGrid(std::vector<float> grid, std::uint32_t gridWidth, std::uint32_t gridHeight,
                               std::uint64_t size);

// Smooths a corner plane of the Segmenter's image with window `size` and adds its Roberts
// gradient to GradientPlane (creating it when absent). Returns the smoothed plane.
std::vector<float> SmoothAndGradient(Segmenter& s, std::vector<float> corners, std::uint64_t size);

// Floods the pixels in the comb-sort order of the gradient: each joins the basin of its lowest
// 8-neighbour if that one is already flooded, and otherwise seeds a basin of its own.
// Writes width*height classes into `classes`.
void FloodBasins(const std::vector<float>& gradient, std::uint32_t width, std::uint32_t height,
                 std::vector<std::uint32_t>& classes);

// Each interior pixel maps to the lowest of itself and its four neighbours (x+1, y+W, x-1,
// y-W, ties keeping the earlier); border pixels map to themselves.
std::vector<std::uint32_t> DescentMap(const std::vector<float>& gradient, std::uint32_t width,
                                      std::uint32_t height);

// The window sizes of passes 1 .. passes: 3, 5, 8, 13, 21, 34, ... (saturating, never wrapping).
std::vector<std::uint64_t> WatershedPassSizes(std::uint32_t passes);

// Replaces LabelMap by watershed classes of the channel planes of the distance measure,
// with AppSettings().WatershedPasses coarsening passes. Without any channel plane of the
// image's size it leaves LabelMap as it is.
void WatershedSegment(Segmenter& s, const AnalysisOptions& options);
