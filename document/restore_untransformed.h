// Puts back the image saved before the first rotate, crop or perspective change.
#pragma once

class CTilvaxDoc;

// With a saved copy: the copy becomes the image again with its own size (bitmap header, rows
// and the Segmenter's geometry) and every analysis array is released, the copy with them, so
// the next transform saves the restored image again. The display rows are the caller's to
// refill. True when something was restored; without a copy nothing changes.
bool RestoreUntransformed(CTilvaxDoc& doc);
