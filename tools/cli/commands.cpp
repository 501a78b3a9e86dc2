#include "tools/cli/commands.h"

int RunInfo(const std::vector<std::string>& args);
// Each later command file defines its entry; listing them here keeps the usage order in one place.
extern const CliCommand SegmentCommand;

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {{"info", RunInfo}, SegmentCommand};
  return commands;
}
