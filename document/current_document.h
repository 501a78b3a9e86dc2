// The document the tool panels act on: the one whose view the user touched last. Only the
// entry points bound to a panel, menu, key or mouse event read it; every operation below them
// takes its document as an argument, so two documents can be analysed at once.
#pragma once

class CTilvaxDoc;
struct Segmenter;

// Null while no document exists or none has been touched since the last one closed.
extern CTilvaxDoc* CurrentDocument;

// The Segmenter of CurrentDocument, or null.
Segmenter* CurrentSegmenter();

// Makes a document current for as long as it lives (a front end without windows, whose one
// document is the one its steps act on); afterwards none is.
class CurrentDocumentScope {
 public:
  explicit CurrentDocumentScope(CTilvaxDoc& doc) { CurrentDocument = &doc; }
  ~CurrentDocumentScope() { CurrentDocument = nullptr; }
  CurrentDocumentScope(const CurrentDocumentScope&) = delete;
  CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;
};
