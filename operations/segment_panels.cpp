#include "document/tilvax_doc.h"
#include "operations/segment_panels.h"

#include <cctype>
#include <cstdint>

#include "model/settings.h"
#include "model/shell.h"
#include "segment/channels.h"
#include "operations/pipeline.h"
#include "model/segmenter.h"
#include "operations/trackbar.h"

namespace {

void RebuildAndSegment() {
  if (Segmenter* s = CurrentSegmenter()) {
    BuildChannels(*s, CurrentAnalysisOptions());
    RunSegmentation();
  }
}

void ReinitialiseSliderPanel() {
  RefreshPanelIfOpen(PanelKind::SliderAction);
}

}  // namespace

void ChooseSegmentMethod(int method) {
  Settings& set = AppSettings();
  set.SegmentMethod = method;
  switch (method) {
    case MethodThreshold:
    case MethodEdgeDif:
      set.SliderMode = SliderThreshold;
      ReinitialiseSliderPanel();
      break;
    case MethodWatershed:
      set.SliderMode = SliderPreBlurring;
      ReinitialiseSliderPanel();
      break;
    default:
      break;
  }
  RebuildAndSegment();
}

int ParseWatershedPasses(const std::string& text) {
  const std::string line = text.substr(0, text.find_first_of("\r\n")).substr(0, 10);
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::uint64_t value = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
    value = value * 10 + std::uint64_t(line[i] - '0');
  // The passes are kept in one byte, so the number wraps modulo 256, negatives included.
  const auto wrapped = std::uint8_t(negative ? 256 - value % 256 : value % 256);
  return wrapped;
}

void WatershedPassesEdited(const std::string& text) {
  AppSettings().WatershedPasses = std::uint8_t(ParseWatershedPasses(text));
  RunSegmentation();
}

void ChooseSliderMode(int mode) {
  Settings& set = AppSettings();
  set.SliderMode = mode;
  switch (mode) {
    case SliderPreBlurring:
      SetTrackbarPosition(50);
      ApplyTrackbar(50);
      break;
    case SliderGrow:
      SetTrackbarPosition(0);
      break;
    case SliderThreshold:
      set.SegmentMethod = MethodThreshold;
      RefreshPanelIfOpen(PanelKind::Segment);
      SetTrackbarPosition(30);
      if (Segmenter* s = CurrentSegmenter()) BuildChannels(*s, CurrentAnalysisOptions());
      ApplyTrackbar(30);
      break;
    default:
      break;
  }
}

void SetPixelsMode(bool on) {
  AppSettings().PixelsMode = on;
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  if (on)
    BuildChannels(*s, CurrentAnalysisOptions());
  else
    PaintSegmentValues(*s);
}

void TrackbarDragged(int position) {
  AppSettings().DragPreview = true;
  ApplyTrackbar(position);
}

void TrackbarReleased(int position) {
  AppSettings().DragPreview = false;
  ApplyTrackbar(position);
}
