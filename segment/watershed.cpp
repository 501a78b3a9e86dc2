#include "segment/watershed.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <utility>

#include "model/settings.h"
#include "segment/comb_sort.h"

namespace {

// Gradients at or above this count as "no neighbour" when looking for the lowest one.
constexpr float NoNeighbourGradient = 1e20f;
// Pointer-jumping sweeps per pass: each sweep doubles the descent path a pixel has followed,
// so eight of them follow paths of up to 256 steps.
constexpr int JumpSweeps = 8;

void FreePlane(std::vector<float>& plane) { std::vector<float>().swap(plane); }

// The reciprocal of how many positions the window i-d .. i+d covers inside 0 .. length-1.
std::vector<double> WindowReciprocals(std::size_t length, std::size_t d) {
  std::vector<double> reciprocal(length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t first = i > d ? i - d : 0;
    const std::size_t last = std::min(length - 1, i + d);
    reciprocal[i] = 1.0 / static_cast<double>(last - first + 1);
  }
  return reciprocal;
}

// Running-sum box mean along rows. The sum is kept in double: the values entering and leaving
// are floats, so a constant row stays exactly constant however long the row is. Each running
// sum is one long chain of dependent additions, so four rows advance side by side to let the
// processor overlap the chains.
template <int Rows>
void BoxMeanRows(const float* in, float* out, std::size_t length, std::size_t d, const std::vector<double>& reciprocal) {
  double sum[Rows] = {};
  for (int r = 0; r < Rows; ++r)
    for (std::size_t j = 0; j <= std::min(d, length - 1); ++j) sum[r] += in[r * length + j];
  for (std::size_t i = 0; i < length; ++i) {
    const bool entering = i + 1 + d < length, leaving = i >= d;
    for (int r = 0; r < Rows; ++r) {
      const float* row = in + r * length;
      out[r * length + i] = static_cast<float>(sum[r] * reciprocal[i]);
      if (entering) sum[r] += row[i + 1 + d];
      if (leaving) sum[r] -= row[i - d];
    }
  }
}

// Running-sum box mean down the columns, done a whole row at a time so that every access is
// sequential: `columnSum` holds the window sum of each column.
void BoxMeanColumns(const float* in, float* out, std::size_t gridWidth, std::size_t gridHeight, std::size_t d) {
  const std::vector<double> reciprocal = WindowReciprocals(gridHeight, d);
  std::vector<double> columnSum(gridWidth, 0.0);
  for (std::size_t j = 0; j <= std::min(d, gridHeight - 1); ++j) {
    const float* row = in + j * gridWidth;
    for (std::size_t x = 0; x < gridWidth; ++x) columnSum[x] += row[x];
  }
  for (std::size_t y = 0; y < gridHeight; ++y) {
    float* target = out + y * gridWidth;
    for (std::size_t x = 0; x < gridWidth; ++x) target[x] = static_cast<float>(columnSum[x] * reciprocal[y]);
    if (y + 1 + d < gridHeight) {
      const float* entering = in + (y + 1 + d) * gridWidth;
      for (std::size_t x = 0; x < gridWidth; ++x) columnSum[x] += entering[x];
    }
    if (y >= d) {
      const float* leaving = in + (y - d) * gridWidth;
      for (std::size_t x = 0; x < gridWidth; ++x) columnSum[x] -= leaving[x];
    }
  }
}

// For every pixel, its lowest 8-neighbour in the fixed order x+1, y+1, x-1, y-1, then the
// diagonals (+1,+1), (-1,+1), (-1,-1), (+1,-1); a later neighbour wins only when strictly
// lower, so ties go to the earlier one. `none` where no neighbour is below 1e20.
// This does not depend on the flooding state, so it is found in one raster pass before the
// flooding, which then touches only two entries per pixel.
std::vector<std::uint32_t> LowestNeighbours(const std::vector<float>& g, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t none = width * height;
  std::vector<std::uint32_t> lowest(none);
  for (std::uint32_t y = 0; y < height; ++y) {
    const bool up = y + 1 < height, down = y > 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool right = x + 1 < width, left = x > 0;
      const std::uint32_t p = x + width * y;
      float best = NoNeighbourGradient;
      std::uint32_t choice = none;
      const auto look = [&](std::uint32_t q) {
        if (g[q] < best) best = g[q], choice = q;
      };
      if (right) look(p + 1);
      if (up) look(p + width);
      if (left) look(p - 1);
      if (down) look(p - width);
      if (right && up) look(p + width + 1);
      if (left && up) look(p + width - 1);
      if (left && down) look(p - width - 1);
      if (right && down) look(p - width + 1);
      lowest[p] = choice;
    }
  }
  return lowest;
}

// m[k] = m[m[k]], in place in increasing k, so later entries already see earlier updates.
void JumpDescent(std::vector<std::uint32_t>& m) {
  std::uint32_t* map = m.data();
  const std::size_t n = m.size();
  for (int sweep = 0; sweep < JumpSweeps; ++sweep)
    for (std::size_t k = 0; k < n; ++k) map[k] = map[map[k]];
}

void RelabelBasins(std::vector<std::uint32_t>& classes, const std::vector<std::uint32_t>& m) {
  for (std::uint32_t& c : classes) c = m[c];
}

// Once the half window reaches across the whole grid in both directions, every position sums
// the whole grid: the smoothed planes are flat, the gradient is 0, the descent map is the
// identity, and this and every later (larger) pass change nothing.
bool WindowCoversGrid(std::uint64_t size, std::uint32_t width, std::uint32_t height) {
  return (size - 1) / 2 >= std::max(width, height);
}

// The channel planes of the distance measure that exist at the image's size.
std::vector<int> DistancePlanes(const Segmenter& s, int measure) {
  const int count = DistancePlaneCount(measure);
  std::vector<int> planes;
  const std::size_t n = std::size_t{s.Width} * s.Height;
  for (int c = 0; c < count; ++c)
    if (n > 0 && s.Channel[c].size() == n) planes.push_back(c);
  return planes;
}

}  // namespace

std::vector<float> CornerPlane(const std::vector<float>& channel, std::uint32_t width, std::uint32_t height) {
  assert(channel.size() == std::size_t{width} * height);
  const std::size_t gridWidth = std::size_t{width} + 1;
  std::vector<float> k(gridWidth * (std::size_t{height} + 1));
  // Corner row y+1 first gets the horizontal averages of image row y.
  for (std::size_t y = 0; y < height; ++y) {
    const float* row = channel.data() + y * width;
    float* corner = k.data() + (y + 1) * gridWidth;
    corner[0] = row[0];
    for (std::size_t x = 1; x < width; ++x) corner[x] = static_cast<float>((double{row[x - 1]} + row[x]) / 2);
    corner[width] = row[width - 1];
  }
  std::copy_n(k.data() + gridWidth, gridWidth, k.data());
  // Rows 1 .. Height-1 average with the row above; going upwards, the row above is still
  // unchanged. The top corner row keeps the last image row's averages.
  for (std::size_t y = 1; y < height; ++y) {
    float* corner = k.data() + y * gridWidth;
    const float* above = corner + gridWidth;
    for (std::size_t x = 0; x < gridWidth; ++x) corner[x] = static_cast<float>((double{corner[x]} + above[x]) / 2);
  }
  return k;
}

void RobertsGradient(const std::vector<float>& corners, std::uint32_t width, std::uint32_t height,
                     std::vector<float>& gradient) {
  const std::size_t gridWidth = std::size_t{width} + 1;
  assert(corners.size() == gridWidth * (std::size_t{height} + 1));
  if (gradient.size() != std::size_t{width} * height) gradient.assign(std::size_t{width} * height, 0.0f);
  for (std::size_t y = 0; y < height; ++y) {
    const float* low = corners.data() + y * gridWidth;
    const float* high = low + gridWidth;
    float* g = gradient.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      const float d1 = low[x] - high[x + 1];
      const float d2 = low[x + 1] - high[x];
      g[x] += static_cast<float>(double{d1} * d1 + double{d2} * d2);
    }
  }
}

std::vector<float> BoxMeanGrid(std::vector<float> grid, std::uint32_t gridWidth, std::uint32_t gridHeight,
                               std::uint64_t size) {
  assert(grid.size() == std::size_t{gridWidth} * gridHeight);
  if (gridWidth == 0 || gridHeight == 0 || size <= 1) return grid;
  // A half window beyond the grid's extent covers the same positions as one just reaching it.
  const std::uint64_t half = (size - 1) / 2;
  const std::size_t dRow = static_cast<std::size_t>(std::min<std::uint64_t>(half, gridWidth));
  const std::size_t dColumn = static_cast<std::size_t>(std::min<std::uint64_t>(half, gridHeight));

  std::vector<float> rowMeans(grid.size());
  const std::vector<double> reciprocal = WindowReciprocals(gridWidth, dRow);
  std::size_t y = 0;
  for (; y + 4 <= gridHeight; y += 4)
    BoxMeanRows<4>(grid.data() + y * gridWidth, rowMeans.data() + y * gridWidth, gridWidth, dRow, reciprocal);
  for (; y < gridHeight; ++y)
    BoxMeanRows<1>(grid.data() + y * gridWidth, rowMeans.data() + y * gridWidth, gridWidth, dRow, reciprocal);
  BoxMeanColumns(rowMeans.data(), grid.data(), gridWidth, gridHeight, dColumn);
  return grid;
}

std::vector<float> SmoothAndGradient(Segmenter& s, std::vector<float> corners, std::uint64_t size) {
  std::vector<float> smoothed = BoxMeanGrid(std::move(corners), s.Width + 1, s.Height + 1, size);
  RobertsGradient(smoothed, s.Width, s.Height, s.GradientPlane);
  return smoothed;
}

void FloodBasins(const std::vector<float>& gradient, std::uint32_t width, std::uint32_t height,
                 std::vector<std::uint32_t>& classes) {
  const std::uint32_t n = width * height;
  assert(gradient.size() == n);
  const std::vector<std::uint32_t> order = CombSortOrder(gradient.data(), n);
  const std::vector<std::uint32_t> lowest = LowestNeighbours(gradient, width, height);
  classes.assign(n, n);
  for (const std::uint32_t p : order) {
    const std::uint32_t neighbour = lowest[p];
    const std::uint32_t c = neighbour < n ? classes[neighbour] : n;
    classes[p] = c < n ? c : p;
  }
}

std::vector<std::uint32_t> DescentMap(const std::vector<float>& gradient, std::uint32_t width,
                                      std::uint32_t height) {
  const std::uint32_t n = width * height;
  assert(gradient.size() == n);
  std::vector<std::uint32_t> m(n);
  for (std::uint32_t p = 0; p < n; ++p) m[p] = p;
  // Written without branches: on a noisy gradient the comparisons are close to random.
  const float* g = gradient.data();
  for (std::uint32_t y = 1; y + 1 < height; ++y) {
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
      const std::uint32_t p = x + width * y;
      std::uint32_t best = p;
      float low = g[p];
      for (const std::uint32_t q : {p + 1, p + width, p - 1, p - width}) {
        const bool lower = g[q] < low;
        best = lower ? q : best;
        low = lower ? g[q] : low;
      }
      m[p] = best;
    }
  }
  return m;
}

std::vector<std::uint64_t> WatershedPassSizes(std::uint32_t passes) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> sizes;
  sizes.reserve(passes);
  std::uint64_t a = 1, b = 2;
  for (std::uint32_t i = 0; i < passes; ++i) {
    const std::uint64_t next = a > most - b ? most : a + b;
    a = b;
    b = next;
    sizes.push_back(next);
  }
  return sizes;
}

void WatershedSegment(Segmenter& s, const AnalysisOptions& options) {
  const std::vector<int> planes = DistancePlanes(s, options.DistanceMeasure);
  if (planes.empty()) return;
  const std::uint32_t width = s.Width, height = s.Height;

  std::array<std::vector<float>, 3> corners;
  FreePlane(s.GradientPlane);
  for (const int c : planes) {
    corners[c] = CornerPlane(s.Channel[c], width, height);
    RobertsGradient(corners[c], width, height, s.GradientPlane);
  }
  FloodBasins(s.GradientPlane, width, height, s.LabelMap);
  FreePlane(s.GradientPlane);

  for (const std::uint64_t size : WatershedPassSizes(options.WatershedPasses)) {
    if (WindowCoversGrid(size, width, height)) break;
    for (const int c : planes) corners[c] = SmoothAndGradient(s, std::move(corners[c]), size);
    std::vector<std::uint32_t> m = DescentMap(s.GradientPlane, width, height);
    FreePlane(s.GradientPlane);
    JumpDescent(m);
    RelabelBasins(s.LabelMap, m);
  }
}
