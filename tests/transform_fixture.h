// Documents for the transform tests: a real bitmap block (so a crop and Reload resize it), an
// image of chosen colours, and the helpers that segment it and compare pixels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "document/bmp_reader.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "tests/bmp_builder.h"
#include "tests/test_support.h"

using PixelColour = std::array<std::uint8_t, 3>;  // blue, green, red
using ColourOf = std::function<PixelColour(std::uint32_t x, std::uint32_t y)>;

// Every pixel told apart by its column and row (both below 256).
inline PixelColour DistinctColour(std::uint32_t x, std::uint32_t y) {
  return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(200 + ((x * 7 + y * 3) % 50))};
}

// A document with a w x h image of colour(x, y), attached as a pasted block is.
inline std::unique_ptr<CTilvaxDoc> MakeDocument(std::uint32_t w, std::uint32_t h, const ColourOf& colour) {
  BmpLayout layout;
  layout.Width = std::int32_t(w);
  layout.Height = std::int32_t(h);
  std::vector<std::uint8_t> block = MakeDib(layout);
  const std::size_t stride = 3 * std::size_t(w) + (w & 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const PixelColour c = colour(x, y);
      for (std::size_t k = 0; k < 3; ++k) block[40 + stride * y + 3 * x + k] = c[k];
    }
  auto doc = std::make_unique<CTilvaxDoc>();
  EXPECT_FALSE(doc->TakeBitmapBlock(std::move(block)));
  AttachImage(doc->Seg, CurrentAnalysisOptions());
  return doc;
}

// The packed pixel (x, y).
inline PixelColour PixelAt(const Segmenter& s, std::uint32_t x, std::uint32_t y) {
  const std::size_t o = 3 * (std::size_t(y) * s.Width + x);
  return {s.PackedImage[o], s.PackedImage[o + 1], s.PackedImage[o + 2]};
}

// The display rows hold exactly the packed image, padding aside.
inline bool DisplayShowsImage(const Segmenter& s) {
  for (std::size_t p = 0; p < s.PixelCount; ++p)
    for (std::size_t k = 0; k < 3; ++k)
      if (s.DisplayBuffer[DisplayOffset(s, 3 * p + k)] != s.PackedImage[3 * p + k]) return false;
  return true;
}

// Threshold segmentation of the current document at `fraction` of the grey range.
inline void SegmentByThreshold(CTilvaxDoc& doc, float fraction) {
  CurrentDocument = &doc;
  AppSettings().SegmentMethod = MethodThreshold;
  AppSettings().ThresholdFraction = fraction;
  SegmentCurrentDocument();
}

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSession(); }
  // The cases make their documents current; none of them outlives its case.
  void TearDown() override {
    CurrentDocument = nullptr;
    ResetSession();
  }
  RecordingShell Recorder;
};
