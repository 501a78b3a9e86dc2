// The one blur of the program: a recursive (IIR) approximation of a Gaussian, run forwards
// and backwards along every row and then every column. Each sample costs the same few
// multiply-adds whatever the scale, so a pre-blur dragged to a large sigma stays interactive.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/channels.h"

namespace {

// The poles of the filter for one scale: a real pole e and a complex pole c + i*s.
// Computed in double, kept as float like every other stored coefficient.
struct GaussianPoles {
  float C, S, E;
};

GaussianPoles PolesForScale(float sigma) {
  const double scale = sigma;
  const double omega = 1.475 / scale;
  const double radius = std::exp(-1.512 / scale);
  return {float(radius * std::cos(omega)), float(radius * std::sin(omega)), float(std::exp(-1.556 / scale))};
}

// Output weights of the real-pole state and of the real and imaginary parts of the
// complex-pole state, and the weight of the centre sample that both passes counted.
constexpr double RealWeight = 1.898;
constexpr double ComplexRealWeight = -0.8929;
constexpr double ComplexImagWeight = 1.021;
constexpr double CentreCorrection = 1.01;

// One pass over n samples of `in`, first to last or (backwards) last to first; the states
// start at 0, as if the signal were 0 outside the image.
void CausalPass(const double* in, std::ptrdiff_t n, bool backwards, const GaussianPoles& k, double* out) {
  const double c = k.C, s = k.S, e = k.E;
  double y = 0, u = 0, v = 0;
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const std::ptrdiff_t j = backwards ? n - 1 - i : i;
    const double x = in[j];
    y = x + e * y;
    const double nextU = x + c * u - s * v;
    v = s * u + c * v;
    u = nextU;
    out[j] = RealWeight * y + ComplexRealWeight * u + ComplexImagWeight * v;
  }
}

// The three line buffers one filter run needs: the samples and the two pass results.
struct LineBuffers {
  std::vector<double> In, Forward, Backward;
  explicit LineBuffers(std::size_t n) : In(n), Forward(n), Backward(n) {}
};

// Filters lines.In into lines.Forward: result j = F[j] + K[j] - 1.01*x[j]; the
// centre sample enters both passes, hence the correction.
void FilterLine(LineBuffers& lines, std::size_t n, const GaussianPoles& k) {
  const auto count = std::ptrdiff_t(n);
  CausalPass(lines.In.data(), count, false, k, lines.Forward.data());
  CausalPass(lines.In.data(), count, true, k, lines.Backward.data());
  for (std::size_t j = 0; j < n; ++j)
    lines.Forward[j] = lines.Forward[j] + lines.Backward[j] - CentreCorrection * lines.In[j];
}

// The filter's response to n ones: dividing by it restores the gain near the borders,
// where the zero states count the outside of the image as black.
std::vector<double> BorderNormaliser(std::size_t n, const GaussianPoles& k) {
  LineBuffers lines(n);
  std::fill(lines.In.begin(), lines.In.end(), 1.0);
  FilterLine(lines, n, k);
  return lines.Forward;
}

}  // namespace

void RecursiveGaussian(std::vector<float>& plane, std::uint32_t width, std::uint32_t height, float sigma) {
  if (!(sigma > 0) || width == 0 || height == 0) return;
  const std::size_t w = width, h = height;
  assert(plane.size() == w * h);
  const GaussianPoles k = PolesForScale(sigma);
  const std::vector<double> rowNorm = BorderNormaliser(w, k);
  const std::vector<double> colNorm = BorderNormaliser(h, k);

  std::vector<float> rowsDone(w * h);
  LineBuffers row(w);
  for (std::size_t y = 0; y < h; ++y) {
    const float* src = &plane[w * y];
    for (std::size_t x = 0; x < w; ++x) row.In[x] = src[x];
    FilterLine(row, w, k);
    float* dst = &rowsDone[w * y];
    for (std::size_t x = 0; x < w; ++x) dst[x] = float(row.Forward[x] / rowNorm[x]);
  }

  LineBuffers column(h);
  for (std::size_t x = 0; x < w; ++x) {
    for (std::size_t y = 0; y < h; ++y) column.In[y] = rowsDone[x + w * y];
    FilterLine(column, h, k);
    for (std::size_t y = 0; y < h; ++y) plane[x + w * y] = float(column.Forward[y] / colNorm[y]);
  }
}
