/*
 * Tells whether a document is current by testing CurrentDocument for null.
 */
#include "document/tilvax_doc.h"
bool HasImage() { return CurrentDocument != nullptr; }
