// The Properties panel: a multiple-selection list of the 34 feature labels, item k selected
// while FeatureShown[k] of the current document is set, and an OK button.
#pragma once

#include <vector>

// Which items show as selected: FeatureShown of the current document, none without one.
std::vector<bool> PropertiesChoice();
// OK: FeatureShown takes the choice (34 entries; missing ones count as unselected) and the
// open Inspect panel shows its list again. Without a document there is nothing to change.
void ApplyPropertiesChoice(const std::vector<bool>& chosen);
