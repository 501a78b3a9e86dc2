// Rotation, perspective and crop of a 1920 x 1080 photograph-sized image. A rotation drag
// resamples on every mouse movement, so one rotation step (the resampling and the display
// refill) must stay well inside a mouse event's time; the full event also attaches the image.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "display/render.h"
#include "document/image_transforms.h"
#include "document/restore_untransformed.h"
#include "document/tilvax_doc.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "operations/transform_commands.h"
#include "tests/image_kit.h"

namespace {

constexpr std::uint32_t W = 1920, H = 1080;

// A document holding a W x H image of varied colours, attached as an opened file is.
std::unique_ptr<CTilvaxDoc> MakePhotoDocument() {
  std::vector<std::uint8_t> block = BitmapInfoHeader(W, H);
  block.resize(40 + 3 * std::size_t(W) * H);
  for (std::size_t k = 40; k < block.size(); ++k) block[k] = std::uint8_t((k * 7919) >> 5);
  auto doc = std::make_unique<CTilvaxDoc>();
  if (doc->TakeBitmapBlock(std::move(block))) return nullptr;
  AttachImage(doc->Seg, CurrentAnalysisOptions());
  return doc;
}

void RotateImageStep(benchmark::State& state) {
  auto doc = MakePhotoDocument();
  double angle = 0.1;
  for (auto _ : state) {
    ResampleRotation(doc->Seg, angle);
    FillDisplayFromImage(doc->Seg);
    angle += 0.01;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RotateImageStep)->Unit(benchmark::kMillisecond);

// What one mouse movement of a Rotate drag costs in all: the step, then the image attached
// afresh (channels and projection rebuilt).
void RotateDragEvent(benchmark::State& state) {
  auto doc = MakePhotoDocument();
  double angle = 0.1;
  for (auto _ : state) {
    RotateImage(doc->Seg, angle);
    angle += 0.01;
  }
}
BENCHMARK(RotateDragEvent)->Unit(benchmark::kMillisecond);

void WarpPerspectiveStep(benchmark::State& state) {
  auto doc = MakePhotoDocument();
  for (auto _ : state) {
    ResamplePerspective(doc->Seg, {120, 900, 1.3}, state.range(0) != 0);
    FillDisplayFromImage(doc->Seg);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WarpPerspectiveStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A crop to the middle half, then Reload's restore, so every iteration crops the full image.
void CropAndRestore(benchmark::State& state) {
  auto doc = MakePhotoDocument();
  for (auto _ : state) {
    CropPackedImage(*doc, W / 4, H / 4, W / 2, H / 2);
    FillDisplayFromImage(doc->Seg);
    RestoreUntransformed(*doc);
    FillDisplayFromImage(doc->Seg);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CropAndRestore)->Unit(benchmark::kMillisecond);

}  // namespace
