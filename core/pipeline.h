// The segmentation dispatch and the fixed order of analysis steps after it.
#pragma once

#include "core/segmenter.h"

// Segments CurrentDocument's image with the selected method and analyses the result.
void RunSegmentation();
// The full analysis once LabelMap holds the classes.
void Analyse(Segmenter& s);
