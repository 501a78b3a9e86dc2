#include "document/image_transforms.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/image_size.h"
#include "document/tilvax_doc.h"

namespace {

// Mathematical modulo of every whole number a truncated source position can take, looked up
// instead of divided: positions stay within `reach` of the image, since a turn moves no
// pixel further from the centre than the image's diagonal.
struct WrapTable {
  std::int64_t First = 0;
  std::vector<std::size_t> Value;

  WrapTable(std::int64_t size, std::int64_t reach, std::size_t scale) : First(-reach) {
    Value.resize(std::size_t(size + 2 * reach));
    for (std::int64_t t = First; t < size + reach; ++t) {
      const std::int64_t wrapped = ((t % size) + size) % size;
      Value[std::size_t(t - First)] = std::size_t(wrapped) * scale;
    }
  }
  std::size_t operator()(std::int64_t t) const { return Value[std::size_t(t - First)]; }
};

bool SameSizeCopy(const Segmenter& s) {
  return !s.UntransformedImage.empty() && s.UntransformedWidth == s.Width && s.UntransformedHeight == s.Height &&
         s.UntransformedImage.size() == 3 * std::size_t(s.Width) * s.Height;
}

// The three bytes of pixel `from` of `source` at `to`.
inline void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

}  // namespace

void SaveUntransformed(Segmenter& s) {
  if (!s.UntransformedImage.empty()) return;
  s.UntransformedImage = s.PackedImage;
  s.UntransformedWidth = s.Width;
  s.UntransformedHeight = s.Height;
}

bool IsCropped(const Segmenter& s) {
  return !s.UntransformedImage.empty() && (s.UntransformedWidth != s.Width || s.UntransformedHeight != s.Height);
}

void ResampleRotation(Segmenter& s, double angle) {
  if (s.Width == 0 || s.Height == 0 || s.PackedImage.size() < 3 * std::size_t(s.Width) * s.Height) return;
  SaveUntransformed(s);
  // A copy of another size cannot be turned into this image.
  if (!SameSizeCopy(s)) return;
  const std::int64_t w = s.Width, h = s.Height, cx = w / 2, cy = h / 2;
  const float c = float(std::cos(angle)), sn = float(std::sin(angle));
  const auto columns = static_cast<std::size_t>(w), rows = static_cast<std::size_t>(h);
  std::vector<float> colC(columns), colS(columns), rowC(rows), rowS(rows);
  for (std::int64_t i = 0; i < w; ++i) {
    colC[std::size_t(i)] = float(i - cx) * c;
    colS[std::size_t(i)] = float(i - cx) * sn;
  }
  for (std::int64_t j = 0; j < h; ++j) {
    rowC[std::size_t(j)] = float(j - cy) * c;
    rowS[std::size_t(j)] = float(j - cy) * sn;
  }
  const auto reach = std::int64_t(std::ceil(std::hypot(double(w), double(h)))) + 2;
  const WrapTable wrapX(w, reach, 3), wrapY(h, reach, 3 * std::size_t(w));
  const float fcx = float(cx), fcy = float(cy);
  const std::uint8_t* source = s.UntransformedImage.data();
  std::uint8_t* out = s.PackedImage.MutableData();
  for (std::int64_t j = 0; j < h; ++j) {
    const float rc = rowC[std::size_t(j)], rs = rowS[std::size_t(j)];
    for (std::int64_t i = 0; i < w; ++i, out += 3) {
      const auto sx = std::int64_t(colC[std::size_t(i)] + rs + fcx);
      const auto sy = std::int64_t(-colS[std::size_t(i)] + rc + fcy);
      CopyPixel(out, source + wrapY(sy) + wrapX(sx));
    }
  }
}

std::optional<std::string> PerspectiveFault(const Perspective& p) {
  if (!std::isfinite(p.X) || !std::isfinite(p.Y) || (p.X == 0 && p.Y == 0))
    return "No horizon: the center of the horizon must not be the center of the image (X = Y = 0)";
  const float r = float(std::sqrt(p.X * p.X + p.Y * p.Y));
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(1 / r))
    return "No horizon: the center of the horizon is too near or too far from the center of the image";
  if (!std::isfinite(p.K) || !(p.K > 0)) return "K must be a number greater than 0";
  return std::nullopt;
}

bool ResamplePerspective(Segmenter& s, const Perspective& p, bool inverse) {
  if (PerspectiveFault(p) || s.Width == 0 || s.Height == 0) return false;
  if (s.PackedImage.size() < 3 * std::size_t(s.Width) * s.Height) return false;
  SaveUntransformed(s);
  if (!SameSizeCopy(s)) return false;
  const std::int64_t w = s.Width, h = s.Height, cx = w / 2, cy = h / 2;
  const float r = float(std::sqrt(p.X * p.X + p.Y * p.Y));
  const float e = 1 / r, k = float(p.K);
  const float nx = float(p.X) * e, ny = float(p.Y) * e;  // towards the horizon
  const float tx = float(p.Y) * e, ty = -float(p.X) * e;  // along it
  const auto columns = static_cast<std::size_t>(w);
  std::vector<float> colT(columns), colN(columns);
  for (std::int64_t i = 0; i < w; ++i) {
    colT[std::size_t(i)] = float(i - cx) * tx;
    colN[std::size_t(i)] = float(i - cx) * nx;
  }
  const float fcx = float(cx), fcy = float(cy), fw = float(w), fh = float(h);
  const std::uint8_t* source = s.UntransformedImage.data();
  std::uint8_t* out = s.PackedImage.MutableData();
  for (std::int64_t j = 0; j < h; ++j) {
    const float rowT = float(j - cy) * ty, rowN = float(j - cy) * ny;
    for (std::int64_t i = 0; i < w; ++i, out += 3) {
      const float t = colT[std::size_t(i)] + rowT, n = colN[std::size_t(i)] + rowN;
      // On or beyond the horizon a point has no image; the divisions below are then not done.
      const float den = inverse ? k + e * n : 1 - e * n;
      const float tp = inverse ? k * t / den : t / den;
      const float np = inverse ? n / den : k * n / den;
      const float fx = tp * tx + np * nx + fcx, fy = tp * ty + np * ny + fcy;
      // Truncation lands inside exactly when -1 < f < size; NaN and infinities fail both tests.
      if (!(den > 0) || !(fx > -1 && fx < fw && fy > -1 && fy < fh)) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      const auto sx = std::size_t(std::int64_t(fx)), sy = std::size_t(std::int64_t(fy));
      CopyPixel(out, source + 3 * (sy * std::size_t(w) + sx));
    }
  }
  return true;
}

bool CropPackedImage(CTilvaxDoc& doc, std::int64_t x0, std::int64_t y0, std::int64_t cw, std::int64_t ch) {
  Segmenter& s = doc.Seg;
  const std::int64_t w = s.Width, h = s.Height;
  if (doc.BitmapBlock.empty() || s.PackedImage.size() < 3 * std::size_t(w) * std::size_t(h)) return false;
  if (x0 < 0 || y0 < 0 || cw < 1 || ch < 1 || x0 + cw > w || y0 + ch > h) return false;
  if (cw == w && ch == h) return false;
  SaveUntransformed(s);
  const std::size_t rowBytes = 3 * std::size_t(cw);
  std::vector<std::uint8_t> cropped(rowBytes * std::size_t(ch));
  for (std::int64_t y = 0; y < ch; ++y)
    std::memcpy(&cropped[rowBytes * std::size_t(y)], &s.PackedImage[3 * std::size_t((y0 + y) * w + x0)], rowBytes);
  s.PackedImage = std::move(cropped);
  ResizeDocumentImage(doc, std::uint32_t(cw), std::uint32_t(ch));
  return true;
}

namespace {

struct Homogeneous {
  double X, Y, W;
};

Homogeneous Cross(const Homogeneous& a, const Homogeneous& b) {
  return {a.Y * b.W - a.W * b.Y, a.W * b.X - a.X * b.W, a.X * b.Y - a.Y * b.X};
}

}  // namespace

std::optional<Perspective> EstimateHorizon(std::uint32_t width, std::uint32_t height,
                                           const std::array<ContourPoint, 4>& corners) {
  std::array<Homogeneous, 4> P{};
  for (std::size_t k = 0; k < 4; ++k)
    P[k] = {double(corners[k].X - std::int64_t(width / 2)), double(corners[k].R - std::int64_t(height / 2)), 1};
  // Each vanishing point is where a pair of opposite sides meets, at infinity (W = 0) for
  // parallel sides; the horizon is the line through both.
  const Homogeneous first = Cross(Cross(P[0], P[1]), Cross(P[2], P[3]));
  const Homogeneous second = Cross(Cross(P[1], P[2]), Cross(P[3], P[0]));
  const Homogeneous horizon = Cross(first, second);  // X*x + Y*y + W = 0
  const double normal = horizon.X * horizon.X + horizon.Y * horizon.Y;
  // Both pairs parallel: the horizon is the line at infinity. A zero W puts it through the
  // centre, where there is no perspective to undo.
  if (!(normal > 0) || horizon.W == 0) return std::nullopt;
  // Adding 0 turns a negative zero into zero, which the panel would otherwise show as "-0".
  const double X = -horizon.W * horizon.X / normal + 0.0, Y = -horizon.W * horizon.Y / normal + 0.0;
  const double r = std::sqrt(X * X + Y * Y);
  if (!std::isfinite(X) || !std::isfinite(Y) || !(r > 0) || !std::isfinite(r)) return std::nullopt;
  const double c = X / r, sn = Y / r, e = 1 / r;
  std::array<double, 3> u{}, v{};
  for (std::size_t k = 0; k < 3; ++k) {
    u[k] = P[k].X * c + P[k].Y * sn;
    v[k] = P[k].Y * c - P[k].X * sn;
  }
  const double A = (u[1] * v[2] - u[2] * v[1]) * e + v[1] - v[2];
  const double B = (u[0] * v[1] - u[1] * v[0]) * e + v[0] - v[1];
  const double D = (u[0] - u[1]) * (u[1] - u[2]);
  const double k = std::fabs(std::trunc(D)) <= 1 ? 1 : -A * B / D;
  const double K = std::sqrt(std::fabs(k));
  if (!std::isfinite(K)) return std::nullopt;
  return Perspective{X, Y, K};
}
