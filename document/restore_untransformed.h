// Puts back the image saved before the first rotate, crop or perspective change.
#pragma once

class CTilvaxDoc;

// Meant to move UntransformedImage back into the image and re-attach it. A deliberate empty
// seam for now: the geometric transforms (rotate, crop, perspective) that would save an
// untransformed image are not built, so nothing is ever saved and this does nothing.
void RestoreUntransformed(CTilvaxDoc& doc);
