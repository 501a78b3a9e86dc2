// Placeholder bodies until the pipeline work lands.
#include "core/pipeline.h"

void RunSegmentation() {}
void Analyse(Segmenter&) {}
