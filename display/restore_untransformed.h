// Puts back the image saved before the first rotate, crop or perspective change.
#pragma once

class CTilvaxDoc;

// Moves UntransformedImage back into the image and re-attaches it; nothing when none is saved.
// Placeholder until the geometric transforms land: they are what saves an untransformed image.
void RestoreUntransformed(CTilvaxDoc& doc);
