#include "tools/cli/commands.h"

int RunInfo(const std::vector<std::string>& args);

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"info", RunInfo},
  };
  return commands;
}
