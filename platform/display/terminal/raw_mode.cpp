// Raw mode as the keyboard of a PC behaves: every key arrives at once,
// Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q included.
#include "platform/display/terminal/raw_mode.h"

#include <cerrno>

namespace platform {

termios RawSettings(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool ApplySettings(int tty_fd, const termios& settings) {
  int result;
  do {
    result = tcsetattr(tty_fd, TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace platform
