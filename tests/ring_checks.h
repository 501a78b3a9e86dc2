// What every polygon ring of the exports must be, checked the same way wherever a test meets
// one: corners of the pixel grid, each turning, none twice, the ring closed (written with its
// first corner repeated, or implicitly).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "codegen/segment_rings.h"

// Twice the signed area sum(x[i] y[i+1] - x[i+1] y[i]) of a ring given without its repeated
// first corner.
inline std::int64_t TwiceArea(const std::vector<RingPoint>& ring) {
  std::int64_t a = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const RingPoint& p = ring[i];
    const RingPoint& q = ring[(i + 1) % ring.size()];
    a += p.X * q.Y - q.X * p.Y;
  }
  return a;
}

// Empty when the ring (without its repeated first corner) is simple, made of turning corners
// joined along pixel edges inside a width x height picture; else what is wrong.
inline std::string RingProblem(const std::vector<RingPoint>& ring, std::int64_t width, std::int64_t height) {
  if (ring.size() < 4) return "fewer than four corners";
  std::set<std::pair<std::int64_t, std::int64_t>> seen;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const RingPoint& a = ring[(i + ring.size() - 1) % ring.size()];
    const RingPoint& p = ring[i];
    const RingPoint& b = ring[(i + 1) % ring.size()];
    const std::string at = " at " + std::to_string(p.X) + "," + std::to_string(p.Y);
    if (p.X < 0 || p.Y < 0 || p.X > width || p.Y > height) return "outside the picture" + at;
    if (!seen.insert({p.X, p.Y}).second) return "a corner twice" + at;
    if ((a.X != p.X && a.Y != p.Y) || (b.X != p.X && b.Y != p.Y)) return "an edge along no pixel edge" + at;
    if ((a.X == p.X) == (b.X == p.X)) return "no corner" + at;
  }
  return {};
}
