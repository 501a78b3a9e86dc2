// Building the crack graph: from class boundaries, or for Edge Dif from colour differences.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "core/trace.h"
#include "core/trace_tables.h"

namespace {

// Each vertex mask is gathered from the four cracks that meet there instead of adding
// both ends of every crack: one store per vertex, and the row loops vectorise.
//   bit 1 = the horizontal crack to the right of (x, y), between pixel rows y-1 and y;
//   bit 2 = the vertical crack above it, between pixel columns x-1 and x of row y;
//   bit 4 = the horizontal crack to its left; bit 8 = the vertical crack below it.
// fillRowCracks(y, h) sets h[x], x < Width, for the interior horizontal cracks of vertex row
// y (0 < y < Height); fillColumnCracks(y, v) sets v[x], 0 < x < Width, for the interior
// vertical cracks of pixel row y. The frame is added here.
template <class RowCracks, class ColumnCracks>
void GatherMasks(Segmenter& s, RowCracks&& fillRowCracks, ColumnCracks&& fillColumnCracks) {
  const std::uint32_t w = s.Width, h = s.Height;
  const std::size_t a = std::size_t{w} + 1;
  // hPad[x + 1] is the horizontal crack right of vertex x, so hPad[x] is the one left of it.
  std::vector<std::uint8_t> hPad(w + 2, 0), below(a, 0), above(a, 0);
  std::int16_t* grid = s.CrackGrid.data();
  for (std::uint32_t y = 0; y <= h; ++y) {
    std::uint8_t* hRow = hPad.data() + 1;
    if (y == 0 || y == h)
      std::fill(hRow, hRow + w, std::uint8_t{1});
    else
      fillRowCracks(y, hRow);
    if (y < h) {
      above[0] = above[w] = 1;
      fillColumnCracks(y, above.data());
    } else {
      std::fill(above.begin(), above.end(), std::uint8_t{0});
    }
    std::int16_t* out = grid + a * y;
    for (std::size_t x = 0; x < a; ++x)
      out[x] = std::int16_t(hPad[x + 1] | above[x] << 1 | hPad[x] << 2 | below[x] << 3);
    std::swap(below, above);
  }
}

void BuildClassCracks(Segmenter& s) {
  const std::uint32_t w = s.Width;
  const std::uint32_t* label = s.LabelMap.data();
  GatherMasks(
      s,
      [&](std::uint32_t y, std::uint8_t* cracks) {
        const std::uint32_t* lower = label + std::size_t{w} * (y - 1);
        const std::uint32_t* upper = lower + w;
        for (std::uint32_t x = 0; x < w; ++x) cracks[x] = lower[x] != upper[x];
      },
      [&](std::uint32_t y, std::uint8_t* cracks) {
        const std::uint32_t* row = label + std::size_t{w} * y;
        for (std::uint32_t x = 1; x < w; ++x) cracks[x] = row[x - 1] != row[x];
      });
}

void BuildDifferenceCracks(Segmenter& s) {
  ComputeEdgeDifferences(s);
  const double f = AppSettings().ThresholdFraction;
  const float t = float(double(s.EdgeDiffMin) + (double(s.EdgeDiffMax) - double(s.EdgeDiffMin)) * f * f);
  const std::uint32_t w = s.Width;
  // Both comparisons are strict: a pair exactly at the threshold stays joined.
  GatherMasks(
      s,
      [&](std::uint32_t y, std::uint8_t* cracks) {
        const float* diff = s.EdgeDiffV.data() + std::size_t{w} * (y - 1);
        for (std::uint32_t x = 0; x < w; ++x) cracks[x] = diff[x] > t;
      },
      [&](std::uint32_t y, std::uint8_t* cracks) {
        const float* diff = s.EdgeDiffH.data() + std::size_t{w - 1} * y;
        for (std::uint32_t x = 1; x < w; ++x) cracks[x] = diff[x - 1] > t;
      });
}

// The planes the current distance measure builds; a plane that is missing or of another
// size is left out rather than read past its end.
std::vector<const float*> DistancePlanes(const Segmenter& s) {
  int count = 3;
  if (AppSettings().DistanceMeasure == DistanceGray) count = 1;
  if (AppSettings().DistanceMeasure == DistanceHueSat) count = 2;
  std::vector<const float*> planes;
  for (int c = 0; c < count; ++c)
    if (s.Channel[c].size() == s.PixelCount) planes.push_back(s.Channel[c].data());
  return planes;
}

}  // namespace

void ComputeEdgeDifferences(Segmenter& s) {
  const std::uint32_t w = s.Width, h = s.Height;
  const std::vector<const float*> planes = DistancePlanes(s);
  float lo = 1e8f, hi = 0.0f;
  const auto distance = [&](std::size_t p, std::size_t q) {
    double sum = 0;
    for (const float* c : planes) {
      const double d = double(c[p]) - double(c[q]);
      sum += d * d;
    }
    const float value = float(sum);
    lo = std::min(lo, value);
    hi = std::max(hi, value);
    return value;
  };
  s.EdgeDiffH.assign(std::size_t{w > 0 ? w - 1 : 0} * h, 0.0f);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x + 1 < w; ++x) {
      const std::size_t p = x + std::size_t{w} * y;
      s.EdgeDiffH[x + std::size_t{w - 1} * y] = distance(p, p + 1);
    }
  s.EdgeDiffV.assign(std::size_t{w} * (h > 0 ? h - 1 : 0), 0.0f);
  for (std::uint32_t x = 0; x < w; ++x)
    for (std::uint32_t y = 0; y + 1 < h; ++y) {
      const std::size_t p = x + std::size_t{w} * y;
      s.EdgeDiffV[p] = distance(p, p + w);
    }
  s.EdgeDiffMin = lo;
  s.EdgeDiffMax = hi;
}

void PruneDeadEnds(Segmenter& s) {
  const std::uint32_t w = s.Width, h = s.Height;
  const std::int64_t a = std::int64_t{w} + 1;
  const std::int64_t step[9] = {0, 1, a, 0, -1, 0, 0, 0, -a};
  std::int16_t* grid = s.CrackGrid.data();
  // Frame vertices always keep two frame cracks, so dead ends are interior and a chain
  // that reaches the frame stops there.
  for (std::uint32_t x = 1; x < w; ++x)
    for (std::uint32_t y = 1; y < h; ++y) {
      std::int64_t v = x + a * y;
      if (BitCount[grid[v]] != 1) continue;
      unsigned d = unsigned(grid[v]);
      // Every vertex passed has one crack back and one onward; TurnOrder tries "back" last.
      do {
        d = TurnOrder[TurnOrderRow[d] + grid[v]];
        grid[v] = 0;
        v += step[d];
      } while (BitCount[grid[v]] == 2);
      grid[v] = std::int16_t(grid[v] - OppositeDirection[d]);
    }
}

void BuildCrackGrid(Segmenter& s) {
  const std::size_t vertices = (std::size_t{s.Width} + 1) * (std::size_t{s.Height} + 1);
  s.CrackGrid.resize(vertices);  // every entry is written below
  const bool edgeDif = AppSettings().SegmentMethod == MethodEdgeDif;
  if (edgeDif) {
    BuildDifferenceCracks(s);
  } else {
    // Classes are read before any label exists only when a method left none: one class.
    if (s.LabelMap.size() != s.PixelCount) s.LabelMap.assign(s.PixelCount, 0);
    BuildClassCracks(s);
  }
  s.ContourCapacity = std::int32_t(4 * std::int64_t{s.PixelCount});
  if (edgeDif) PruneDeadEnds(s);
}
