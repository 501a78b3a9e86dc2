/*
 * Copies the feature flags of the current document to and from the panel's list, item k standing
 * for FeatureShown[k] in both directions.
 */
#include "operations/properties_panel.h"

#include "document/tilvax_doc.h"
#include "model/segment_features.h"
#include "model/segmenter.h"
#include "operations/inspect_panel.h"

std::vector<bool> PropertiesChoice() {
  std::vector<bool> chosen(FeatureCount, false);
  // A FeatureShown shorter than the list leaves the remaining items unselected.
  if (const Segmenter* s = CurrentSegmenter())
    for (std::size_t k = 0; k < chosen.size() && k < s->FeatureShown.size(); ++k) chosen[k] = s->FeatureShown[k] != 0;
  return chosen;
}

void ApplyPropertiesChoice(const std::vector<bool>& chosen) {
  Segmenter* s = CurrentSegmenter();
  if (!s) return;
  s->FeatureShown.assign(FeatureCount, 0);
  for (std::size_t k = 0; k < s->FeatureShown.size() && k < chosen.size(); ++k) s->FeatureShown[k] = chosen[k] ? 1 : 0;
  ShowFeatureList();
}
