// The terminal's size in character cells, and how to ask the terminal for it.
#pragma once

namespace platform {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize& other) const { return columns == other.columns && rows == other.rows; }
  bool operator!=(const TerminalSize& other) const { return !(*this == other); }
};

// The size of the terminal open on `tty_fd`; 80 x 25 when the terminal does not say (no size set, or no answer).
TerminalSize ReadTerminalSize(int tty_fd);

}  // namespace platform
