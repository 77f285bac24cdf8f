// The window size the kernel keeps for the terminal (set by the emulator).
#include "platform/display/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace platform {

TerminalSize ReadTerminalSize(int tty_fd) {
  winsize size{};
  if (ioctl(tty_fd, TIOCGWINSZ, &size) != 0) return TerminalSize{};
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace platform
