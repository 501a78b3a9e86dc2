// Rendering and selection on a generated 1920 x 1080 segmentation of 8 x 8 blocks
// (32400 segments, each outlined by its 28 border pixels), the per-movement cost of a
// trackbar drag apart from thresholding and tracing.
#include <benchmark/benchmark.h>
#include <vector>

#include "analysis/selection.h"
#include "display/render.h"
#include "model/settings.h"
#include "operations/publish.h"
#include "operations/selection_operations.h"

namespace {

// W and H must stay multiples of Block: 1920 / 8 = 240 columns and 1080 / 8 = 135 rows give the
// 32400 segments. With a remainder, the pixels at the right or bottom edge would belong to no
// segment.
constexpr std::uint32_t W = 1920, H = 1080, Block = 8;

// Seg.DisplayBuffer points into Bitmap, so Bitmap must keep its size and outlive every use of that
// pointer.
struct BlockImage {
  Segmenter Seg;
  std::vector<std::uint8_t> Bitmap;

  BlockImage() {
    Segmenter& s = Seg;
    s.Width = W, s.Height = H, s.PixelCount = W * H;
    s.RowPadding = 0, s.RowStride = 3 * W;
    Bitmap.assign(std::size_t(s.RowStride) * H, 0);
    s.DisplayBuffer = Bitmap.data();
    s.PackedImage.resize(3 * std::size_t(s.PixelCount));
    std::uint8_t* image = s.PackedImage.MutableData();
    for (std::size_t k = 0; k < s.PackedImage.size(); ++k) image[k] = std::uint8_t(k * 7919 >> 3);
    const std::uint32_t columns = W / Block, rows = H / Block;
    s.SegmentCount = columns * rows;
    // Both start arrays open with 0 and gain one entry per block, so the pixels of segment i lie
    // from start[i] up to, not including, start[i + 1].
    s.SegmentPixelStart.push_back(0);
    s.BoundaryPixelStart.push_back(0);
    s.Features.assign(s.SegmentCount, SegmentFeatures{});
    for (std::uint32_t by = 0; by < rows; ++by)
      for (std::uint32_t bx = 0; bx < columns; ++bx) {
        // The loops visit blocks in rising i, which keeps the appended pixel lists in step with
        // the segment index.
        const std::uint32_t i = bx + columns * by;
        for (std::uint32_t y = 0; y < Block; ++y)
          for (std::uint32_t x = 0; x < Block; ++x) {
            const std::uint32_t p = (bx * Block + x) + W * (by * Block + y);
            s.SegmentPixels.push_back(p);
            if (x == 0 || y == 0 || x == Block - 1 || y == Block - 1) s.BoundaryPixels.push_back(p);
          }
        s.SegmentPixelStart.push_back(std::uint32_t(s.SegmentPixels.size()));
        s.BoundaryPixelStart.push_back(std::uint32_t(s.BoundaryPixels.size()));
        SegmentFeatures& f = s.Features[i];
        f[FeatureArea] = float(Block * Block);
        // Blue steps through 0 to 250 and the aspect through 0 to 9.6, so neighbouring segments
        // differ in both.
        f[FeatureBlueMean] = float(i % 251), f[FeatureGreenMean] = 90.5f, f[FeatureRedMean] = 200.25f;
        f[FeatureAspect] = float(i % 97) / 10.0f;
      }
    // Equal offsets leave each segment an empty outer contour range.
    s.OuterContourStart.assign(s.SegmentCount + 1, 0);
    s.Selected.assign(s.SegmentCount, 0);
    for (std::uint32_t i = 0; i < s.SegmentCount; i += 3) s.Selected[i] = 1;
  }
};

// Built once, on first use, outside the timed loops; both render benchmarks draw into this same
// instance.
BlockImage& Image() {
  static BlockImage image;
  return image;
}

void RenderStartStyles(benchmark::State& state) {
  ResetSettings();
  Segmenter& s = Image().Seg;
  for (auto _ : state) {
    ShowDisplay(s);
    benchmark::DoNotOptimize(s.DisplayBuffer[0]);
  }
}
BENCHMARK(RenderStartStyles)->Unit(benchmark::kMillisecond);

void RenderStratifyAndLabel(benchmark::State& state) {
  ResetSettings();
  AppSettings().SelectedInsideStyle = InsideStyle::Label;
  AppSettings().RejectedInsideStyle = InsideStyle::Stratify;
  Segmenter& s = Image().Seg;
  for (auto _ : state) {
    ShowDisplay(s);
    benchmark::DoNotOptimize(s.DisplayBuffer[0]);
  }
  // Settings are global, so the styles set above would otherwise carry over into later benchmarks.
  ResetSettings();
}
BENCHMARK(RenderStratifyAndLabel)->Unit(benchmark::kMillisecond);

// Selection runs on its own Segmenter, which keeps the Selected flags of the shared image as built
// for the render benchmarks. The aspect value 4 lies inside the generated range of 0 to 9.6, while
// the area is 64 in every block, well above 10.
void ComputeSelectionTwoCriteria(benchmark::State& state) {
  ResetSettings();
  AppSettings().SelectCriteria[CriterionAspect] = {true, true, 4.0f};
  AppSettings().SelectCriteria[CriterionArea] = {true, true, 10.0f};
  Segmenter s = Image().Seg;
  for (auto _ : state) {
    SelectByCriteria(s);
    benchmark::DoNotOptimize(s.SelectedCount);
  }
  ResetSettings();
}
BENCHMARK(ComputeSelectionTwoCriteria)->Unit(benchmark::kMicrosecond);

}  // namespace
