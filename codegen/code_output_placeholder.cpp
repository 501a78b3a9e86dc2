// Stands in for the code generator until it is linked in: code output is never active,
// so nothing is regenerated. Remove this file when codegen/ provides both functions.
#include "codegen/code_output.h"

bool CodeOutputActive() { return false; }

void RegenerateCode() {}
