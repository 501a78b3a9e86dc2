// What the File and View commands do to one document: bring an image in from a file, the
// clipboard or the camera, and put back the untransformed image.
//
// Each reads its source, lets the document check and take the block, shows the refusal the
// user must see, then sets the analysis up for the new pixels. A refused or failed load
// leaves the document exactly as it was.
#pragma once

#include <string>

#include "model/settings.h"

class CTilvaxDoc;

// Where an image comes from.
enum class ImageSourceKind { File, Camera, Clipboard };

// Reads one block from the source (File: the file the document's SourcePath names) and makes
// it the image. False, after any message box, when nothing was accepted.
bool LoadImage(CTilvaxDoc& doc, ImageSourceKind source);
// Loads the image file at `path` into doc and attaches it for `options`, not yet segmented.
// False, after any message box, when it was refused; doc then keeps its image. Touches nothing
// but doc, so documents on several threads can be loaded at once.
bool LoadImageFile(CTilvaxDoc& doc, const std::string& path, const AnalysisOptions& options);

// The File and View commands below are entry points: they segment with the settings as they
// stand. They act on the document they are given; which document the panels follow is the
// window's choice.

// Open, a recent file or a dropped file: loads the file, attaches the image and segments a
// small image at once.
bool OpenDocumentFile(CTilvaxDoc& doc, const std::string& path);
// The document part of Paste: loads the clipboard's bitmap, attaches it and segments a small
// image at once.
bool PasteIntoDocument(CTilvaxDoc& doc);
// Reload: restores the image from before any geometric transform (with its size), measures
// it afresh in pixels and segments it once. The caller then resets the view. False, doing
// nothing, for a document without an image.
bool ReloadDocument(CTilvaxDoc& doc);
