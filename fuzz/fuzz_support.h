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

// The memory a fuzzed document's analysis may take: about 400,000 pixels, well inside the
// 2 GB that tools/run-fuzzers.sh allows a target, and small enough that inputs claiming large
// pictures do not slow the runs down (at 3 megapixels the BMP target made a third as many).
inline constexpr std::uint64_t FuzzMemoryLimit = 32ull << 20;

// Installs the quiet shell; `clipboard` is what a paste reads.
inline void InstallFuzzShell(const std::vector<std::uint8_t>* clipboard = nullptr) {
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string&, const std::string&) {};
  if (clipboard != nullptr) hooks.ReadClipboardBitmap = [clipboard] { return *clipboard; };
  InstallShell(std::move(hooks));
  ResetSettings();
  ResetCodeGenerator();
}
