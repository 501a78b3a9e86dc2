// The document side of the view's Reload command: everything except the view's own reset and
// repaint, which the window layer does afterwards.
#pragma once

class CTilvaxDoc;

// Restores the image from before any geometric transform and, for at most 65536 pixels,
// segments it. The caller resets the view and then runs Retrace.
void ReloadDocument(CTilvaxDoc& doc);
