// A broken X connection raises a flag and wakes the display's wait; the
// program then ends through its normal end, with one line on standard error
// and the screen-gone exit code, instead of by Xlib's exit.
#include "platform/display/window/display_connection.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>

#include "platform/signal_wake.h"

namespace platform {
namespace {

std::atomic<bool> display_lost{false};
std::atomic<bool> program_ending{false};

// Xlib calls this first, from inside whichever call found the connection broken. Its own one prints and exits;
// returning leaves the decision to the connection's exit handler.
int LeaveItToTheExitHandler(::Display* /*connection*/) { return 0; }

// Called next, still inside Xlib and SDL, perhaps before the platform has started: ending the program here would
// run its end (and the display's shutdown) inside Xlib, or with no program yet to end. So it only raises the flag
// and wakes the wait, then returns, which libX11 1.7 and later allow: Xlib marks the connection broken and every
// later call on it returns at once. The display stops calling SDL video once DisplayLost(), and its next wait or
// poll hands the end to the program.
void NoteLostConnection(::Display* connection, void* /*unused*/) {
  // Xlib took the connection's user lock for an exit that now never comes; a lock left taken would block any
  // later locker for good.
  XUnlockDisplay(connection);
  ReportDisplayLost();
}

}  // namespace

int WatchDisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  SignalWakeReadFd();  // the wake-up pipe must exist before the connection can break
  XSetIOErrorHandler(LeaveItToTheExitHandler);
  XSetIOErrorExitHandler(info.info.x11.display, NoteLostConnection, nullptr);
  return ConnectionNumber(info.info.x11.display);
}

void ReportDisplayLost() {
  if (display_lost.exchange(true)) return;
  if (!program_ending.load()) {
    static const char kLine[] = "dazzle-beads: lost the connection to the desktop display\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  }
  WakeFromSignalHandler();
}

void NoteProgramEnding() { program_ending.store(true); }

bool DisplayLost() { return display_lost.load(); }

}  // namespace platform
