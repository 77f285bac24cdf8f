// SDL's window manager info gives the connection; Xlib's own counters and
// queue answer the rest without a round trip. A broken connection is handed
// to the program's normal end instead of Xlib's exit.
#include "platform/display/window/x11/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>

#include "platform/display/window/connection_lost.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// Xlib calls this first, from inside whichever call found the connection broken. Its own one prints and exits;
// returning leaves the decision to the connection's exit handler.
int LeaveItToTheExitHandler(::Display* /*connection*/) { return 0; }

// Called next, still inside Xlib and SDL, perhaps before the platform has started: ending the program here would
// run its end (and the display's shutdown) inside Xlib, or with no program yet to end. So it only raises the flag
// and wakes the wait, then returns, which libX11 1.7 and later allow: Xlib marks the connection broken and every
// later call on it returns at once. The display stops calling SDL video once ConnectionLost(), and its next wait or
// poll hands the end to the program.
void NoteLostConnection(::Display* connection, void* /*unused*/) {
  // Xlib took the connection's user lock for an exit that now never comes; a lock left taken would block any
  // later locker for good.
  XUnlockDisplay(connection);
  ReportConnectionLost();
}

}  // namespace

X11Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return X11Window{info.info.x11.display, info.info.x11.window};
}

bool X11EventsWaiting(::Display* connection, bool read_client_queue) {
  if (read_client_queue) return XEventsQueued(connection, QueuedAfterReading) > 0;
  if (X11EventsQueued(connection)) return true;
  pollfd socket{ConnectionNumber(connection), POLLIN, 0};
  return poll(&socket, 1, 0) != 0;
}

bool X11EventsQueued(::Display* connection) { return XEventsQueued(connection, QueuedAlready) > 0; }

int WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  SignalWakeReadFd();  // the wake-up pipe must exist before the connection can break
  XSetIOErrorHandler(LeaveItToTheExitHandler);
  XSetIOErrorExitHandler(info.info.x11.display, NoteLostConnection, nullptr);
  return ConnectionNumber(info.info.x11.display);
}

uint64_t X11RequestsIssued(::Display* connection) { return NextRequest(connection) - 1; }

}  // namespace platform
