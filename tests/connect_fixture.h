// A document-less image whose classes are drawn as text rows (rows[0] is pixel row y = 0,
// equal characters one class) and whose colours come from a function, attached and fully
// analysed as the pipeline does it, so the Connect and merge operations have a complete
// analysis to work on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/segmenter.h"
#include "operations/pipeline.h"
#include "tests/image_kit.h"
#include "operations/session.h"

struct PaintedImage {
  std::vector<std::uint8_t> Rows;
  Segmenter S;

  PaintedImage(const std::vector<std::string>& rows, const ColourOf& colour) {
    AttachRows(S, Rows, std::uint32_t(rows[0].size()), std::uint32_t(rows.size()), colour);
    Redraw(rows);
  }
  PaintedImage(const PaintedImage&) = delete;
  PaintedImage& operator=(const PaintedImage&) = delete;

  // New classes over the same pixels, analysed afresh (a re-segmentation).
  void Redraw(const std::vector<std::string>& rows) {
    S.LabelMap = ClassesFromRows(rows);
    Analyse(S, CurrentAnalysisOptions());
  }
};

// The sorted pixel counts of the segments.
inline std::vector<std::uint32_t> SortedAreas(const Segmenter& s) {
  std::vector<std::uint32_t> areas;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) areas.push_back(s.SegmentPixelStart[i + 1] - s.SegmentPixelStart[i]);
  std::sort(areas.begin(), areas.end());
  return areas;
}
