// The two questions the analysis asks the code generator: is code output active (the
// HTML/SVG Code panel is open, or saving to a file was switched on), and "regenerate now".
// Selection and the pipeline call only these, so they do not depend on the generator's
// internals.
#pragma once

// True while generated code must follow every analysis run and selection change.
bool CodeOutputActive();
// If code output is active, regenerates the code for the current document.
void RegenerateCode();
