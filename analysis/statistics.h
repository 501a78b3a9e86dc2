// The means and variances of the selected segments' features.
#pragma once

#include "model/segmenter.h"

// SelectionMean[k] and SelectionVariance[k] over the selected segments, in pixel units. The
// variance is the n - 1 sample variance; over one segment it is the square of its value.
// With nothing selected the previous values stay.
//
// The sums run in double and only the results are stored as floats: squares of large areas
// summed in float lose every digit that the difference needs, and the variance comes out
// negative or meaningless.
void ComputeSelectionStatistics(Segmenter& s);
