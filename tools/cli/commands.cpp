#include "tools/cli/commands.h"

// Each command file defines its entry; listing them here keeps the usage order in one place.
extern const CliCommand InfoCommand, SegmentCommand, BatchCommand, DevicesCommand, GrabCommand;

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {InfoCommand, SegmentCommand, BatchCommand, DevicesCommand, GrabCommand};
  return commands;
}
