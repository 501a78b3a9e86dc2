#include "model/settings.h"

namespace {
Settings TheSettings;
}

Settings& AppSettings() { return TheSettings; }

void ResetSettings() { TheSettings = Settings{}; }
