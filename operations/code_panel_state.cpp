/*
 * The generator is built on first use; a reset assigns over it, so references to it stay valid.
 */
#include "operations/code_panel_state.h"

CodeGenerator& TheCodeGenerator() {
  static CodeGenerator generator;
  return generator;
}

void ResetCodeGenerator() { TheCodeGenerator() = CodeGenerator{}; }

bool CodeOutputActive() { return TheCodeGenerator().CodeOutputActive != 0; }
