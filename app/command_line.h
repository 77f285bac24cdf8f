// What the command line asks of dazzle-beads: the show, as without
// arguments, or the usage or the version printed, as a command is expected to.
#pragma once

#include <string>
#include <vector>

enum class CommandLineRequest {
  kShow,     // no arguments
  kHelp,     // --help
  kVersion,  // --version
  kWrong,    // anything else
};

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kShow;
  std::string error;  // with kWrong: one line, without the program's name
};

// Reads the arguments after the program's name: none, or exactly one of --help and --version.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);
// What --help prints: what the program is, its keys and where the manual is.
std::string UsageText();
// What --version prints.
std::string VersionText();
