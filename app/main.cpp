// Process entry: read the command line, choose the screen, start the platform on it, run the show.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_choice.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

// The exit code for a wrong command line, as commands have it.
constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argument_count, char** arguments) {
  const CommandLine command_line = ReadCommandLine(std::vector<std::string>(arguments + 1, arguments + argument_count));
  switch (command_line.request) {
    case CommandLineRequest::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLineRequest::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLineRequest::kWrong:
      std::fprintf(stderr, "dazzle-beads: %s\n", command_line.error.c_str());
      return kUsageExitCode;
    case CommandLineRequest::kShow:
      break;
  }
  std::string missing;
  std::unique_ptr<platform::Display> display = ChooseDisplay(missing);
  if (!display) {
    std::fprintf(stderr, "dazzle-beads: cannot start: %s\n", missing.c_str());
    return 1;
  }
  static platform::Machine machine(*display);
  platform::StartPlatform(machine);
  RunShowProgram();
}
