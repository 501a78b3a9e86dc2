/*
 * Keeps one global document pointer; the segmenter is derived per call.
 */
#include "document/current_document.h"

#include "document/tilvax_doc.h"

CTilvaxDoc* CurrentDocument = nullptr;

Segmenter* CurrentSegmenter() { return CurrentDocument ? &CurrentDocument->Seg : nullptr; }
