#include "display/restore_untransformed.h"

#include "document/tilvax_doc.h"

// No operation saves an untransformed image yet, so there is never anything to restore; the
// geometric transforms replace this with the real restoring (bitmap header, rows and size).
void RestoreUntransformed(CTilvaxDoc&) {}
