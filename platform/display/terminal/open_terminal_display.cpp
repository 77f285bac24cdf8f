// Opens the controlling terminal for the program's display.
#include "platform/display/terminal/open_terminal_display.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/display/terminal/terminal_display.h"

namespace platform {

// Creates the display through TerminalDisplay, while the presence check probes /dev/tty with a
// descriptor of its own.
std::unique_ptr<Display> OpenTerminalDisplay() { return TerminalDisplay::Open(); }

bool ControllingTerminalPresent() {
  // Opening /dev/tty fails without a controlling terminal, so a negative descriptor already
  // answers no.
  const int tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty_fd < 0) return false;
  const bool terminal = isatty(tty_fd) == 1;
  close(tty_fd);
  return terminal;
}

}  // namespace platform
