// A 6x4 crack grid given directly, as Edge Dif's differences could crack it: two one-pixel
// loops, round (1,2) and round (3,1), joined by a chain that turns at vertex (1,1): up to
// (1,2), and along y = 1 to (3,1). The chain meets nothing else, so the background's one hole
// contour passes (1,1) twice: up the chain, round the upper loop, down, then along the chain,
// round the right loop and back.
#pragma once

#include <cstdint>
#include <vector>

#include "model/segmenter.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/trace.h"
#include "tests/image_kit.h"

inline constexpr std::uint32_t HangingLoopsWidth = 6, HangingLoopsHeight = 4;

// The grid traced.
inline Segmenter TraceHangingLoops() {
  const std::uint32_t w = HangingLoopsWidth, h = HangingLoopsHeight, a = w + 1;
  Segmenter s = ClassImage(w, h, std::vector<std::uint32_t>(w * h, 0));
  AppSettings().SegmentMethod = MethodThreshold;
  BuildCrackGrid(s, CurrentAnalysisOptions());  // the frame
  const auto crack = [&](std::uint32_t x, std::uint32_t y, unsigned d) {
    const std::uint32_t v = x + a * y, u = d == 1 ? v + 1 : v + a;
    s.CrackGrid[v] = std::uint8_t(s.CrackGrid[v] | d);
    s.CrackGrid[u] = std::uint8_t(s.CrackGrid[u] | (d == 1 ? 4 : 8));
  };
  crack(1, 1, 2), crack(1, 1, 1), crack(2, 1, 1);                  // the chain
  crack(1, 2, 1), crack(2, 2, 2), crack(1, 3, 1), crack(1, 2, 2);  // round pixel (1,2)
  crack(3, 1, 1), crack(4, 1, 2), crack(3, 2, 1), crack(3, 1, 2);  // round pixel (3,1)
  TraceCrackGrid(s);
  return s;
}
