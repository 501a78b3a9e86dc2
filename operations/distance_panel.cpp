/*
 * Maps six radios onto two integer settings, and rebuilds the current document's projection and
 * channels after a click.
 */
#include "operations/distance_panel.h"

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/session.h"
#include "segment/channels.h"

namespace {

bool IsMeasureRadio(DistanceRadio radio) { return int(radio) < int(DistanceRadio::Intensity); }

// Each group counts from 0, so the second one subtracts its first radio: TwoGroups is 5 and is
// stored as 5 - 3 = 2.
int RadioValue(DistanceRadio radio) {
  return IsMeasureRadio(radio) ? int(radio) : int(radio) - int(DistanceRadio::Intensity);
}

}  // namespace

void ChooseDistanceSetting(DistanceRadio radio) {
  Settings& set = AppSettings();
  (IsMeasureRadio(radio) ? set.DistanceMeasure : set.ThresholdType) = RadioValue(radio);
  // The setting is already stored at this point, so it is kept even when nothing can be rebuilt.
  Segmenter* s = CurrentSegmenter();
  // A document still waiting for its first image has nothing to build from.
  if (!s || s->PackedImage.empty()) return;
  ComputeProjection(*s);
  BuildChannels(*s, CurrentAnalysisOptions());
}

bool IsDistanceRadioChecked(DistanceRadio radio) {
  const Settings& set = AppSettings();
  return (IsMeasureRadio(radio) ? set.DistanceMeasure : set.ThresholdType) == RadioValue(radio);
}
