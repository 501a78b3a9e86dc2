/*
 * Writes the document's whole display buffer to an image file and reports the outcome: a message
 * box on failure, a status line with format and size on success.
 */
#include "operations/export_view.h"

#include "document/image_encoder.h"
#include "document/tilvax_doc.h"
#include "model/shell.h"

namespace {

constexpr const char* ExportCaption = "Export View";

std::string ExportedViewNote(const std::string& path, const char* format, unsigned width, unsigned height) {
  return "Exported the view to " + path + " (" + format + ", " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels)";
}

}  // namespace

bool ExportView(const CTilvaxDoc& doc, const std::string& path) {
  const Segmenter& s = doc.Seg;
  // The null test comes first, so a document without a display buffer fails here before the
  // encoder is called.
  if (s.DisplayBuffer == nullptr || !WriteColourImage(path, s.DisplayBuffer, s.Width, s.Height)) {
    ShowMessage("The view could not be written to " + path + ".", ExportCaption);
    return false;
  }
  ShowStatus(ExportedViewNote(path, ImageFileFormatName(ImageFileFormatOf(path)), s.Width, s.Height));
  return true;
}
