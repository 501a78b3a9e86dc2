#include "document/tilvax_doc.h"

CTilvaxDoc::CTilvaxDoc() {
  Clear(Seg);
  Seg.OwnerDocument = this;
  CurrentDocument = this;
}

CTilvaxDoc::~CTilvaxDoc() {
  if (CurrentDocument == this) CurrentDocument = nullptr;
  ReleaseArrays(Seg);
}

Segmenter* CurrentSegmenter() { return CurrentDocument ? &CurrentDocument->Seg : nullptr; }
