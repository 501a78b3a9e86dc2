// What the File and View commands do to one document: bring an image in from a file, the
// clipboard or the camera, and put back the untransformed image.
//
// Each reads its source, lets the document check and take the block, shows the refusal the
// user must see, then sets the analysis up for the new pixels. A refused or failed load
// leaves the document exactly as it was.
#pragma once

#include <string>

class CTilvaxDoc;

// Reads one block from the source AppSettings().ImageSource names (0 the file the document's
// SourcePath names, 1 a camera frame, 2 the clipboard) and makes it the image. False, after
// any message box, when nothing was accepted.
bool LoadImage(CTilvaxDoc& doc);
// Open, a recent file or a dropped file: loads the file, attaches the image and segments a
// small image at once.
bool OpenDocumentFile(CTilvaxDoc& doc, const std::string& path);
// The document part of Paste: loads the clipboard's bitmap (ImageSource 2, back to 0
// afterwards), attaches it and segments a small image at once.
bool PasteIntoDocument(CTilvaxDoc& doc);
// Restores the image from before any geometric transform (with its size) and, for at most
// 65536 pixels, segments it. The caller then resets the view and runs Retrace. False, doing
// nothing, for a document without an image.
bool ReloadDocument(CTilvaxDoc& doc);
