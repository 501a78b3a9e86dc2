#include "ui/panel_arrangement.h"

#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace {

// Half-open boxes [x0, x1) x [y0, y1): QRect's inclusive right() and bottom() invite
// off-by-one slips in the splitting below.
struct Box {
  int X0, Y0, X1, Y1;
  int Width() const { return X1 - X0; }
  int Height() const { return Y1 - Y0; }
  bool Meets(const Box& b) const { return X0 < b.X1 && b.X0 < X1 && Y0 < b.Y1 && b.Y0 < Y1; }
  bool Contains(const Box& b) const { return X0 <= b.X0 && Y0 <= b.Y0 && b.X1 <= X1 && b.Y1 <= Y1; }
};

Box BoxOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect RectOf(const Box& b) { return QRect(b.X0, b.Y0, b.Width(), b.Height()); }

bool IsFree(const QRect& frame, const QRect& area, const QList<QRect>& occupied) {
  if (!area.contains(frame)) return false;
  return std::none_of(occupied.begin(), occupied.end(), [&](const QRect& r) { return r.intersects(frame); });
}

std::int64_t DistanceSquared(const QPoint& a, const QPoint& b) {
  const std::int64_t dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

// The free rectangles of a MaxRects packing: maximal boxes of the area that meet nothing
// placed. Placing a box splits every free box it meets into the up to four parts beside it.
class FreeBoxes {
 public:
  explicit FreeBoxes(const Box& area) : free_{area} {}

  void Place(const Box& placed) {
    std::vector<Box> next;
    for (const Box& f : free_) {
      if (!f.Meets(placed)) {
        next.push_back(f);
        continue;
      }
      if (placed.X0 > f.X0) next.push_back({f.X0, f.Y0, placed.X0, f.Y1});
      if (placed.X1 < f.X1) next.push_back({placed.X1, f.Y0, f.X1, f.Y1});
      if (placed.Y0 > f.Y0) next.push_back({f.X0, f.Y0, f.X1, placed.Y0});
      if (placed.Y1 < f.Y1) next.push_back({f.X0, placed.Y1, f.X1, f.Y1});
    }
    // Only the maximal boxes are kept: one inside another adds no place.
    free_.clear();
    for (std::size_t i = 0; i < next.size(); ++i) {
      bool inside = false;
      for (std::size_t j = 0; j < next.size() && !inside; ++j)
        inside = j != i && next[j].Contains(next[i]) && !(next[i].Contains(next[j]) && j > i);
      if (!inside) free_.push_back(next[i]);
    }
  }

  // The top right corner of the free box that puts a w x h frame highest, then furthest right.
  std::optional<Box> TopRightPlace(int w, int h) const {
    std::optional<Box> best;
    for (const Box& f : free_) {
      if (f.Width() < w || f.Height() < h) continue;
      const Box at{f.X1 - w, f.Y0, f.X1, f.Y0 + h};
      if (!best || at.Y0 < best->Y0 || (at.Y0 == best->Y0 && at.X1 > best->X1)) best = at;
    }
    return best;
  }

 private:
  std::vector<Box> free_;
};

}  // namespace

std::optional<QRect> FreePlace(const QSize& size, const QRect& preferred, const QRect& area,
                               const QList<QRect>& occupied) {
  const int w = size.width(), h = size.height();
  if (w > area.width() || h > area.height()) return std::nullopt;
  // The preferred corner pushed inside the area, the area's edges, and both sides of every
  // frame placed: a free place slid left, right, up or down until it touches something stands
  // at one of these.
  const auto clampX = [&](int x) { return std::clamp(x, area.left(), area.left() + area.width() - w); };
  const auto clampY = [&](int y) { return std::clamp(y, area.top(), area.top() + area.height() - h); };
  QList<int> xs{clampX(preferred.x()), area.left(), area.left() + area.width() - w};
  QList<int> ys{clampY(preferred.y()), area.top(), area.top() + area.height() - h};
  for (const QRect& r : occupied) {
    xs << clampX(r.left() + r.width()) << clampX(r.left() - w) << clampX(r.left());
    ys << clampY(r.top() + r.height()) << clampY(r.top() - h) << clampY(r.top());
  }
  std::optional<QRect> best;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (int x : xs)
    for (int y : ys) {
      const QRect frame(x, y, w, h);
      const std::int64_t d = DistanceSquared(frame.topLeft(), preferred.topLeft());
      if (d < bestDistance && IsFree(frame, area, occupied)) {
        best = frame;
        bestDistance = d;
      }
    }
  return best;
}

std::vector<QRect> PackFrames(const std::vector<QSize>& sizes, const QRect& area, const QList<QRect>& keepClear) {
  FreeBoxes free(BoxOf(area));
  for (const QRect& r : keepClear) free.Place(BoxOf(r));
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Tallest first: the tall panels make the columns the short ones fill.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a].height() > sizes[b].height(); });
  std::vector<QRect> frames(sizes.size());
  for (std::size_t k : order) {
    const std::optional<Box> at = free.TopRightPlace(sizes[k].width(), sizes[k].height());
    if (!at) return {};
    free.Place(*at);
    frames[k] = RectOf(*at);
  }
  return frames;
}

std::vector<QRect> ArrangeFrames(const std::vector<PanelFrameRequest>& panels, const QRect& area,
                                 const QList<QRect>& keepClear) {
  std::vector<QRect> frames;
  QList<QRect> occupied = keepClear;
  for (const PanelFrameRequest& p : panels) {
    std::optional<QRect> place = IsFree(p.Preferred, area, occupied) ? std::optional<QRect>(p.Preferred)
                                                                      : FreePlace(p.Preferred.size(), p.Preferred, area, occupied);
    if (!place) place = FreePlace(p.Minimum, p.Preferred, area, occupied);
    if (!place) break;
    frames.push_back(*place);
    occupied.append(*place);
  }
  if (frames.size() == panels.size()) return frames;
  std::vector<QSize> sizes, minimum;
  for (const PanelFrameRequest& p : panels) {
    sizes.push_back(p.Preferred.size());
    minimum.push_back(p.Minimum);
  }
  std::vector<QRect> packed = PackFrames(sizes, area, keepClear);
  return packed.empty() ? PackFrames(minimum, area, keepClear) : packed;
}

bool NoneOverlap(const std::vector<QRect>& frames) {
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (std::size_t j = i + 1; j < frames.size(); ++j)
      if (frames[i].intersects(frames[j])) return false;
  return true;
}
