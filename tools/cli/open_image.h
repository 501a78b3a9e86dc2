// Opening the image a command names, exactly as File > Open does, for a terminal: a refused
// or unreadable file is one line on standard error,
//   tilvax-cli: FILE: cannot read this image: REASON
// and never the text of the window's message box. A file of several pages says on standard
// error that only its first page is read.
#pragma once

#include <string>

class CTilvaxDoc;

// True when the image is open in `doc`.
bool OpenImageForTerminal(CTilvaxDoc& doc, const std::string& path);
