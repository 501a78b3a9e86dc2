// Tiny hand-drawn segmentations for the feature and topology tests.
//
// A picture is a list of text rows, rows[0] being pixel row y = 0; every character is one
// pixel and equal characters are one class. Colour of pixel (x, y) comes from a function.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/features.h"
#include "analysis/topology.h"
#include "model/segmenter.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"

struct Bgr { std::uint8_t B = 0, G = 0, R = 0; };
using ColourOf = std::function<Bgr(std::uint32_t x, std::uint32_t y)>;

inline Bgr CoordinateColour(std::uint32_t x, std::uint32_t y) {
  return {std::uint8_t(x * 7 + y), std::uint8_t(200 - x - 3 * y), std::uint8_t(x * y)};
}

// Size, step table, colour constants and the packed image of a Width x Height picture.
inline void SetUpImage(Segmenter& s, std::uint32_t width, std::uint32_t height, const ColourOf& colour) {
  s.Width = width;
  s.Height = height;
  s.PixelCount = width * height;
  s.InvSqrt2 = 0.70710677f;
  s.InvSqrt6 = 0.40824829f;
  s.SqrtTwoThirds = 0.81649658f;
  s.PackedImage.assign(3 * std::size_t{s.PixelCount}, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const Bgr c = colour(x, y);
      const std::size_t o = 3 * (x + std::size_t{width} * y);
      s.PackedImage[o] = c.B, s.PackedImage[o + 1] = c.G, s.PackedImage[o + 2] = c.R;
    }
}

// LabelMap holding one class number per distinct character, numbered by first appearance.
inline void DrawClasses(Segmenter& s, const std::vector<std::string>& rows) {
  std::map<char, std::uint32_t> classes;
  s.LabelMap.assign(s.PixelCount, 0);
  for (std::uint32_t y = 0; y < s.Height; ++y)
    for (std::uint32_t x = 0; x < s.Width; ++x) {
      const char c = rows[y][x];
      const auto found = classes.emplace(c, std::uint32_t(classes.size())).first;
      s.LabelMap[x + s.Width * y] = found->second;
    }
}

// A picture whose characters already are the segments (each 4-connected), with the fields
// the tracing would leave: segment indices in raster order of first pixels, areas, grouped
// pixels, no parents, no holes and empty outer contours.
inline Segmenter LabelledSegmenter(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour) {
  Segmenter s;
  SetUpImage(s, std::uint32_t(rows[0].size()), std::uint32_t(rows.size()), colour);
  DrawClasses(s, rows);
  std::uint32_t count = 0;
  for (std::uint32_t label : s.LabelMap) count = std::max(count, label + 1);
  s.SegmentCount = count;
  s.SegmentArea.assign(count, 0);
  for (std::uint32_t label : s.LabelMap) ++s.SegmentArea[label];
  s.SegmentPixelStart.assign(count + 1, 0);
  for (std::uint32_t i = 0; i < count; ++i) s.SegmentPixelStart[i + 1] = s.SegmentPixelStart[i] + s.SegmentArea[i];
  std::vector<std::uint32_t> next(s.SegmentPixelStart.begin(), s.SegmentPixelStart.end() - 1);
  s.SegmentPixels.assign(s.PixelCount, 0);
  for (std::uint32_t p = 0; p < s.PixelCount; ++p) s.SegmentPixels[next[s.LabelMap[p]]++] = p;
  s.ParentSegment.assign(count, s.PixelCount);
  s.ChildCount.assign(count, 0);
  s.OuterContourStart.assign(count + 1, 0);
  return s;
}

// The picture's classes traced, measured and related as the pipeline does it.
inline Segmenter Analysed(const std::vector<std::string>& rows, const ColourOf& colour = CoordinateColour) {
  Segmenter s;
  SetUpImage(s, std::uint32_t(rows[0].size()), std::uint32_t(rows.size()), colour);
  DrawClasses(s, rows);
  TraceSegmentation(s, CurrentAnalysisOptions());
  ComputeFeatures(s, CurrentAnalysisOptions());
  ComputeShapeFactors(s);
  UpdateTopology(s, AppSettings().DistanceMeasure);
  return s;
}

// Row s of the neighbour table.
inline std::vector<std::uint32_t> NeighbourRow(const Segmenter& s, std::uint32_t seg) {
  return {s.NeighbourList.begin() + s.NeighbourStart[seg], s.NeighbourList.begin() + s.NeighbourStart[seg + 1]};
}
