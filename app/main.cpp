// Process entry: choose the screen, start the platform on it, run the show.
#include <cstdio>
#include <string>

#include "app/display_choice.h"
#include "platform/machine.h"
#include "show/show_program.h"

int main() {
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
