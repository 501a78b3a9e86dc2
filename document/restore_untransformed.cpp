#include "document/restore_untransformed.h"

#include "document/tilvax_doc.h"

// Empty on purpose: no operation saves an untransformed image yet, so there is never anything
// to restore. When the geometric transforms are built, this becomes the real restoring of the
// bitmap header, rows and size.
void RestoreUntransformed(CTilvaxDoc&) {}
