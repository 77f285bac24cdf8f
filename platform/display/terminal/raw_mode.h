// The terminal's line discipline: the settings found at start, kept to be
// put back exactly, and the raw settings the program runs in.
#pragma once

#include <termios.h>

namespace platform {

// Raw input for single keys: no line editing, echo, signals from keys, flow control or CR translation; no output
// processing.
termios RawSettings(const termios& found);
// Puts `settings` in force on `tty_fd` at once; returns false when the terminal refused.
bool ApplySettings(int tty_fd, const termios& settings);

}  // namespace platform
