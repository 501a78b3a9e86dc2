// A document: one open image. It owns the bitmap block (info header, colour table, pixel
// rows) whose rows are the Segmenter's display buffer, and embeds the Segmenter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/segmenter.h"

class CTilvaxDoc {
 public:
  CTilvaxDoc();
  ~CTilvaxDoc();
  CTilvaxDoc(const CTilvaxDoc&) = delete;
  CTilvaxDoc& operator=(const CTilvaxDoc&) = delete;

  Segmenter Seg;
  std::vector<std::uint8_t> BitmapBlock;
  std::string PathName;  // the file this document was opened from
  std::string Title;     // the file name shown in the window title
};
