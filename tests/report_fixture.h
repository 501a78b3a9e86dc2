// A document of hand-made segments for the statistics, report and Inspect tests: feature
// values are set directly, no image behind them, since the tests read every feature apart
// and no picture gives feature k of segment i the value 10*i + k.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/inspect_panel.h"
#include "tests/test_support.h"

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Segmenter& s = doc.Seg;
    s.Width = 10, s.Height = 10, s.PixelCount = 100;
    RebuildUnitFactors(s);
    s.FeatureShown.assign(FeatureCount, 0);
    s.FeatureShown[FeatureBlueMean] = s.FeatureShown[FeatureGreenMean] = s.FeatureShown[FeatureRedMean] = 1;
    MakeSegments(8);
  }

  // `count` segments whose feature k is 10*segment + k, none selected.
  void MakeSegments(std::uint32_t count) {
    Segmenter& s = doc.Seg;
    s.SegmentCount = count;
    s.Features.assign(count, SegmentFeatures{});
    for (std::uint32_t i = 0; i < count; ++i)
      for (int k = 0; k < FeatureCount; ++k) s.Features[i][std::size_t(k)] = float(10 * i + std::uint32_t(k));
    s.Selected.assign(count, 0);
    s.SelectedCount = 0;
    s.SelectedArea = 0;
  }
  void Select(std::initializer_list<std::uint32_t> segments) {
    Segmenter& s = doc.Seg;
    for (std::uint32_t i : segments) {
      s.Selected[i] = 1;
      ++s.SelectedCount;
      s.SelectedArea += s.Features[i][FeatureArea];
    }
  }
  void SetUnitLength(float u) {
    doc.Seg.UnitLength = u;
    RebuildUnitFactors(doc.Seg);
  }
  Segmenter& Seg() { return doc.Seg; }

  RecordingShell shell;
  CurrentDoc doc;
};
