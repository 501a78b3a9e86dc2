// What every fuzz target shares: a shell that swallows message boxes (a refusal is an
// expected outcome, not a finding) and the settings at their start values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codegen/code_generator.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_panel_state.h"

// Installs the quiet shell; `clipboard` is what a paste reads.
inline void InstallFuzzShell(const std::vector<std::uint8_t>* clipboard = nullptr) {
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string&, const std::string&) {};
  if (clipboard != nullptr) hooks.ReadClipboardBitmap = [clipboard] { return *clipboard; };
  InstallShell(std::move(hooks));
  ResetSettings();
  ResetCodeGenerator();
}
