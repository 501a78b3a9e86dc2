// Corner markers: the sharp turns of the current segment's outline, found by thinning its
// crack-edge polygon, each marked with a small disc.
#include <algorithm>
#include <cmath>
#include <vector>

#include "display/pixel_writer.h"
#include "display/render.h"

namespace {

constexpr int ThinningPasses = 8;
constexpr int MarkerRadius = CornerMarkerRadius;

struct Vertex {
  double X, Y;
};

// The cyclic neighbours of position k of n, without a division: the current segment's outline
// may have millions of vertices, visited several times a preview.
inline std::size_t Before(std::size_t k, std::size_t n) { return k == 0 ? n - 1 : k - 1; }
inline std::size_t After(std::size_t k, std::size_t n) { return k + 1 == n ? 0 : k + 1; }

// Cross product of the vectors to the previous and to the next vertex (cyclic): zero on a
// straight run, its magnitude growing with the size of the turn and of the two edges.
std::vector<double> TurnValues(const std::vector<Vertex>& v) {
  const std::size_t n = v.size();
  std::vector<double> c(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Vertex& prev = v[Before(k, n)];
    const Vertex& next = v[After(k, n)];
    c[k] = (prev.X - v[k].X) * (next.Y - v[k].Y) - (prev.Y - v[k].Y) * (next.X - v[k].X);
  }
  return c;
}

// Keeps, in order, the vertices whose turn exceeds at least one neighbour's; a vertex that
// turns no more than either neighbour is dropped. Straight runs vanish in the first pass,
// and each later pass drops the weakest of what remains.
void ThinOnce(std::vector<Vertex>& v) {
  const std::size_t n = v.size();
  if (n == 0) return;
  const std::vector<double> c = TurnValues(v);
  std::vector<Vertex> kept;
  kept.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double here = std::fabs(c[k]);
    const double before = std::fabs(std::trunc(c[Before(k, n)]));
    const double after = std::fabs(std::trunc(c[After(k, n)]));
    if (here > before || here > after) kept.push_back(v[k]);
  }
  v.swap(kept);
}

std::vector<Vertex> OuterContour(const Segmenter& s, std::uint32_t segment) {
  std::vector<Vertex> v;
  if (std::size_t(segment) + 1 >= s.OuterContourStart.size()) return v;
  const std::size_t end = std::min<std::size_t>(s.OuterContourStart[segment + 1], s.OuterContourVertices.size());
  const std::uint32_t columns = s.Width + 1;  // the crack grid has one more column than the image
  for (std::size_t j = s.OuterContourStart[segment]; j < end; ++j) {
    const std::uint32_t vertex = s.OuterContourVertices[j];
    v.push_back({double(vertex % columns), double(vertex / columns)});
  }
  return v;
}

}  // namespace

void MarkCorners(Segmenter& s, std::uint32_t segment, std::vector<std::array<std::uint32_t, 2>>* centres) {
  ForgetDrawnPreview(s);
  if (segment >= s.SegmentCount || !s.DisplayBuffer) return;
  std::vector<Vertex> v = OuterContour(s, segment);
  for (int pass = 0; pass < ThinningPasses; ++pass) ThinOnce(v);
  const std::vector<double> c = TurnValues(v);
  for (std::size_t k = 0; k < v.size(); ++k) {
    const int x = int(v[k].X), y = int(v[k].Y);
    if (c[k] != 0 && centres) centres->push_back({std::uint32_t(x), std::uint32_t(y)});
    if (c[k] > 0) PaintDisc(s, x, y, MarkerRadius, 255, 255, 0);       // cyan
    else if (c[k] < 0) PaintDisc(s, x, y, MarkerRadius, 0, 255, 255);  // yellow
  }
}

void PaintDisc(Segmenter& s, std::int64_t cx, std::int64_t cy, std::int64_t r, std::uint8_t blue, std::uint8_t green,
               std::uint8_t red) {
  ForgetDrawnPreview(s);
  if (!s.DisplayBuffer || s.Width == 0 || s.Height == 0) return;
  // 64-bit so that centres far outside the image cannot overflow the bounds or the squares.
  const std::int64_t x0 = std::max<std::int64_t>(0, cx - r);
  const std::int64_t x1 = std::min<std::int64_t>(cx + r, std::int64_t(s.Width) - 1);
  const std::int64_t y0 = std::max<std::int64_t>(0, cy - r);
  const std::int64_t y1 = std::min<std::int64_t>(cy + r, std::int64_t(s.Height) - 1);
  const std::int64_t r2 = r * r;
  // Row by row, the disc's span in that row clipped to the picture: the code marks paint a
  // disc at every polygon vertex, millions on a noise image.
  for (std::int64_t y = y0; y <= y1; ++y) {
    const std::int64_t dy = y - cy, room = r2 - dy * dy;
    std::int64_t half = 0;
    while ((half + 1) * (half + 1) <= room) ++half;
    const std::int64_t from = std::max(x0, cx - half), to = std::min(x1, cx + half);
    for (std::int64_t x = from; x <= to; ++x) WritePixel(s, std::uint32_t(y * s.Width + x), {blue, green, red});
  }
}
