/*
 * Returns the current mouse mode, read straight from the application settings.
 */
#include "model/settings.h"
int F() { return AppSettings().MouseMode; }
