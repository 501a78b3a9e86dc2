// The code panel's generator: the code type, the output file, the per-segment area types,
// links, targets and alt texts the user set in the panel, and the last code. There is one
// panel, so there is one of these; only the code operations and the entry points read it.
#pragma once

#include "codegen/code_generator.h"

// The generator of the running program's code panel.
CodeGenerator& TheCodeGenerator();
// Back to the start values (tests, and a fresh start).
void ResetCodeGenerator();
// True while the code panel is open; other parts regenerate only then.
bool CodeOutputActive();
