#include "analysis/pixel_sums.h"

#include "analysis/features.h"
#include "analysis/pixel_runs.h"

namespace {

// sum of k*k for k = 0 .. n-1, exact modulo 2^64 like the per-pixel sums: each factor is
// divided by what it holds of 2 and 3 before the product is formed.
std::uint64_t SumOfSquaresBelow(std::uint64_t n) {
  if (n == 0) return 0;
  std::uint64_t a = n - 1, b = n, c = 2 * n - 1;
  (a % 2 == 0 ? a : b) /= 2;
  (a % 3 == 0 ? a : b % 3 == 0 ? b : c) /= 3;
  return a * b * c;
}

}  // namespace

PixelSums SumPixelByPixel(const Segmenter& s, std::uint32_t seg) {
  PixelSums t;
  const std::uint8_t* bgr = s.PackedImage.data();
  const std::uint32_t begin = s.SegmentPixelStart[seg], end = s.SegmentPixelStart[seg + 1];
  if (begin == end) return t;
  PixelRowTracker rows(s.Width, s.SegmentPixels[begin]);
  for (std::uint32_t i = begin; i < end; ++i) {
    const std::uint32_t p = s.SegmentPixels[i];
    const std::uint64_t x = rows.Column(p), y = rows.Row;
    const std::uint64_t b = bgr[3 * std::size_t{p}], g = bgr[3 * std::size_t{p} + 1], r = bgr[3 * std::size_t{p} + 2];
    t.X += x, t.Y += y, t.XX += x * x, t.YY += y * y, t.XY += x * y;
    t.B += b, t.G += g, t.R += r, t.BB += b * b, t.GG += g * g, t.RR += r * r;
  }
  return t;
}

// The same sums a row run at a time: positions in closed form, colours from contiguous bytes.
PixelSums SumPixelRuns(const Segmenter& s, std::uint32_t seg) {
  PixelSums t;
  const std::uint8_t* bgr = s.PackedImage.data();
  ForEachPixelRun(s, seg, [&](std::uint64_t y, std::uint64_t x0, std::uint64_t n, std::uint32_t p0) {
    // sum x = n*x0 + sum k, sum x*x = n*x0^2 + 2*x0*sum k + sum k^2 over k = 0 .. n-1.
    const std::uint64_t k1 = n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n;
    const std::uint64_t sumX = n * x0 + k1;
    t.X += sumX, t.XX += n * x0 * x0 + 2 * x0 * k1 + SumOfSquaresBelow(n);
    t.Y += n * y, t.YY += n * y * y, t.XY += y * sumX;
    std::uint64_t b = 0, g = 0, r = 0, bb = 0, gg = 0, rr = 0;
    for (const std::uint8_t *q = bgr + 3 * std::size_t{p0}, *end = q + 3 * n; q != end; q += 3) {
      const std::uint32_t qb = q[0], qg = q[1], qr = q[2];
      b += qb, g += qg, r += qr, bb += qb * qb, gg += qg * qg, rr += qr * qr;
    }
    t.B += b, t.G += g, t.R += r, t.BB += bb, t.GG += gg, t.RR += rr;
  });
  return t;
}

