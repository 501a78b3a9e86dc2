// Giving a document's bitmap a new image size, for a crop and for putting the uncropped image
// back.
#pragma once

#include <cstdint>

class CTilvaxDoc;

// Makes the bitmap block exactly hold width x height padded rows and writes the size into its
// info header; the Segmenter's Width, Height, PixelCount, RowPadding, RowStride and
// DisplayBuffer follow. The block is resized before anything is written into the new rows,
// so a larger size never writes past the old allocation. The pixel bytes are not filled.
void ResizeDocumentImage(CTilvaxDoc& doc, std::uint32_t width, std::uint32_t height);
