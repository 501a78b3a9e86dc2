// The Slider Action trackbar (positions 0 ... 100) in its three modes, and region growing.
//
// A Grow drag lasts from the first thumb movement in Grow mode to the release. During it the
// classes of the drag's start are kept in a copy, and every step relabels that copy through
// the neighbour entries whose merge cost lies below a limit picked from the ordered costs and
// hands the result to the tracer (SegmentGivenClasses).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Segmenter;

struct GrowDragState {
  bool Active = false;
  const Segmenter* Source = nullptr;       // whose segmentation the drag started from; only compared
  std::vector<std::uint32_t> SavedLabels;  // [PixelCount] segment indices at the drag's start
  std::uint32_t SavedSegmentCount = 0;     // S
  std::uint32_t EntryCount = 0;            // P, neighbour entries at the start
  std::vector<float> Costs;                // [P] merge cost per neighbour entry
  std::vector<std::uint32_t> Order;        // [P] CombSortOrder of Costs
  float LastPosition = 0;                  // b
};

// The process-wide Grow drag (there is one trackbar). A drag whose document or image changed
// before its release (another document became current, an image was loaded or pasted, the
// document was closed) is ended at the next step: its saved classes and costs describe a
// segmentation that is gone.
GrowDragState& GrowDrag();

// One trackbar position: pre-blur sigma, threshold fraction, or a Grow step; with the
// slider routed to a selection criterion, that criterion's threshold instead.
void ApplyTrackbar(int position);
void GrowStep(int position);
// The pre-blur sigma at trackbar fraction x: (PixelCount - 1)^(x/4) - 1.
float PreBlurSigma(std::uint32_t pixelCount, float x);
// What the trackbar at `position` stands for, as its panel shows it beside it: the threshold
// fraction ("0.37"), the pre-blur sigma ("σ 1.23") once applied, the Grow level ("level 37"),
// or, routed to a selection criterion, that criterion's threshold.
std::string TrackbarValueText(int position);
// The longest texts of each kind TrackbarValueText gives, for sizing its field.
inline constexpr const char* TrackbarValueSamples[] = {"level 100", "-8.888e+88", "\u03c3 88.8", "0.00"};
