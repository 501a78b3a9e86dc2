// Documents for the transform tests: a real bitmap block (so a crop and Reload resize it), an
// image of chosen colours, and the helpers that segment it and compare pixels.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"
#include "operations/session.h"

// Every pixel told apart by its column and row (both below 256).
inline Bgr DistinctColour(std::uint32_t x, std::uint32_t y) {
  return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(200 + ((x * 7 + y * 3) % 50))};
}

// A document with a w x h image of colour(x, y), attached as a pasted block is.
inline std::unique_ptr<ClosingDoc> MakeDocument(std::uint32_t w, std::uint32_t h, const ColourOf& colour) {
  auto doc = std::make_unique<ClosingDoc>();
  EXPECT_FALSE(doc->TakeBitmapBlock(BitmapBlock(w, h, colour)));
  AttachImage(doc->Seg, CurrentAnalysisOptions());
  return doc;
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
  RecordingShell Recorder;
};
