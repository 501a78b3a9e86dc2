// File > Export View: the segmentation as the view draws it, written as an image file. The
// display buffer is written whole, one file pixel per image pixel, whatever part of it the
// view's zoom shows: the picture --render writes, so the window and tilvax-cli agree.
#pragma once

#include <string>

class CTilvaxDoc;

// Writes the document's display buffer in the format of the path's name (image_encoder.h:
// PNG, TIFF, JPEG, or else BMP). The status bar says what was written, "Exported the view to
// PATH (PNG, 640 x 480 pixels)"; a failure shows a message box, and whatever file was there
// stays as it was. False after a failure.
bool ExportView(const CTilvaxDoc& doc, const std::string& path);
