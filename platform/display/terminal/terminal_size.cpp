// The window size the kernel keeps for the terminal (set by the emulator).
#include "platform/display/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace platform {

TerminalSize ReadTerminalSize(int tty_fd) {
  // A pseudo-terminal whose size nobody set reports 0 x 0; the page is then assumed to fit.
  constexpr TerminalSize kAssumedSize{80, 25};
  winsize size{};
  if (ioctl(tty_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return kAssumedSize;
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace platform
