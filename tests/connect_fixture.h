// A document-less image whose classes are drawn as text rows (rows[0] is pixel row y = 0,
// equal characters one class) and whose colours come from a function, attached and fully
// analysed as the pipeline does it, so the Connect and merge operations have a complete
// analysis to work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/segmenter.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "tests/segment_fixture.h"

struct PaintedImage {
  std::vector<std::uint8_t> Rows;
  Segmenter S;

  PaintedImage(const std::vector<std::string>& rows, const ColourOf& colour) {
    const std::uint32_t w = std::uint32_t(rows[0].size()), h = std::uint32_t(rows.size());
    const std::size_t stride = 3 * std::size_t{w} + (w & 3);
    Rows.assign(stride * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const Bgr c = colour(x, y);
        std::uint8_t* px = &Rows[stride * y + 3 * x];
        px[0] = c.B, px[1] = c.G, px[2] = c.R;
      }
    S.DisplayBuffer = Rows.data();
    S.Width = w;
    S.Height = h;
    MakePackedImage(S);
    AttachImage(S, CurrentAnalysisOptions());
    Redraw(rows);
  }
  PaintedImage(const PaintedImage&) = delete;
  PaintedImage& operator=(const PaintedImage&) = delete;

  // New classes over the same pixels, analysed afresh (a re-segmentation).
  void Redraw(const std::vector<std::string>& rows) {
    DrawClasses(S, rows);
    Analyse(S, CurrentAnalysisOptions());
  }
};

// Every pixel of the class character c has the grey level grey(c).
template <typename Grey>
ColourOf GreyByClass(const std::vector<std::string>& rows, Grey grey) {
  return [rows, grey](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t g = std::uint8_t(grey(rows[y][x]));
    return Bgr{g, g, g};
  };
}

// The sorted pixel counts of the segments.
inline std::vector<std::uint32_t> SortedAreas(const Segmenter& s) {
  std::vector<std::uint32_t> areas;
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) areas.push_back(s.SegmentPixelStart[i + 1] - s.SegmentPixelStart[i]);
  std::sort(areas.begin(), areas.end());
  return areas;
}
