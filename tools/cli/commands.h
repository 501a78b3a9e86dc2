// The commands of tilvax-cli. Exit status: 0 done, 1 usage error, 2 refused input.
#pragma once

#include <string>
#include <vector>

struct CliCommand {
  const char* Name;
  int (*Run)(const std::vector<std::string>& args);
};

// Every command, in the order the usage text lists them.
const std::vector<CliCommand>& CliCommands();
