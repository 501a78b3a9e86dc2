/*
 * Write() empties the Code of the generator TheCodeGenerator() returns.
 */
#include "codegen/code_generator.h"
void Write() { TheCodeGenerator().Code.clear(); }
