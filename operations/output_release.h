// Storage an analysis gives back once what follows no longer reads it.
#pragma once

#include "model/segmenter.h"

// Once every step that analyses, joins, selects or measures has run, the outputs read only
// the features, the selection, the label map, the topology, the outer and hole contours and
// the rendered display buffer. The rest goes before they are written.
void ReleaseWhatNoOutputReads(Segmenter& s);

// The decision plane (and its steps), the gradient, the channels and the edge differences.
void ReleasePlanes(Segmenter& s);
