// Hand-built segmentations for the code generator's tests: a document whose Segmenter holds
// outer contours, features and selection flags written directly (the generator reads nothing
// else, and its cases need segments that leave gaps or overlap), and a zeroed display buffer
// of exactly the bitmap's size (so a mark outside it is caught by the sanitizer and by the
// padding checks).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/segmenter.h"
#include "tests/test_support.h"

struct CodeFixture {
  CurrentDoc Doc;
  std::vector<std::uint8_t> Pixels;

  CodeFixture(std::uint32_t width, std::uint32_t height) {
    Segmenter& s = Doc.Seg;
    s.Width = width, s.Height = height, s.PixelCount = width * height;
    s.RowPadding = std::int32_t(width & 3);
    s.RowStride = std::int32_t(3 * width) + s.RowPadding;
    Pixels.assign(std::size_t(s.RowStride) * height, 0);
    s.DisplayBuffer = Pixels.data();
    s.OuterContourStart = {0};
    Doc.PathName = "/web/img/pic.bmp";
  }

  Segmenter& Seg() { return Doc.Seg; }

  // Adds a segment whose outer contour is the given (column, row) corners in order; returns
  // its number. Features start at zero apart from the area and the centre of the corners.
  std::uint32_t AddSegment(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& corners, bool selected = true) {
    Segmenter& s = Doc.Seg;
    double sumX = 0, sumR = 0;
    for (auto [x, r] : corners) {
      s.OuterContourVertices.push_back(x + (s.Width + 1) * r);
      sumX += x, sumR += r;
    }
    s.OuterContourStart.push_back(std::uint32_t(s.OuterContourVertices.size()));
    SegmentFeatures f{};
    f[FeatureArea] = float(corners.size());
    f[FeatureColumnMean] = float(sumX / double(corners.size()));
    f[FeatureRowMean] = float(sumR / double(corners.size()));
    s.Features.push_back(f);
    s.Selected.push_back(selected ? 1 : 0);
    s.SelectedCount += selected ? 1 : 0;
    return s.SegmentCount++;
  }

  // The outer contour of the w x h block of pixels whose lower-left pixel is (x0, y0), in the
  // tracer's order: from the corner (x0, y0) along the bottom, up the right side, back along
  // the top and down the left side.
  std::uint32_t AddBlock(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, bool selected = true) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> c;
    for (std::uint32_t x = x0; x < x0 + w; ++x) c.push_back({x, y0});
    for (std::uint32_t y = y0; y < y0 + h; ++y) c.push_back({x0 + w, y});
    for (std::uint32_t x = x0 + w; x > x0; --x) c.push_back({x, y0 + h});
    for (std::uint32_t y = y0 + h; y > y0; --y) c.push_back({x0, y});
    const std::uint32_t seg = AddSegment(c, selected);
    SegmentFeatures& f = Doc.Seg.Features[seg];
    f[FeatureArea] = float(w * h);
    f[FeatureColumnMean] = float(x0) + float(w - 1) / 2;
    f[FeatureRowMean] = float(y0) + float(h - 1) / 2;
    return seg;
  }

  // The three bytes (blue, green, red) of pixel (x, y) in the display buffer.
  std::vector<std::uint8_t> PixelAt(std::uint32_t x, std::uint32_t y) const {
    const std::size_t at = std::size_t(y) * std::size_t(Doc.Seg.RowStride) + 3 * std::size_t(x);
    return {Pixels[at], Pixels[at + 1], Pixels[at + 2]};
  }
};

// Lines of a CR LF text (without their line breaks).
inline std::vector<std::string> CodeLines(const std::string& code) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = code.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(code.substr(start, at - start));
  lines.push_back(code.substr(start));
  return lines;
}
