// SDL's window manager info gives the connection; Xlib's own counters and
// queue answer the rest without a round trip.
#include "platform/display/window/x11/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace platform {

X11Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return X11Window{info.info.x11.display, info.info.x11.window};
}

bool X11EventsWaiting(::Display* connection, bool read_client_queue) {
  if (read_client_queue) return XEventsQueued(connection, QueuedAfterReading) > 0;
  if (XEventsQueued(connection, QueuedAlready) > 0) return true;
  pollfd socket{ConnectionNumber(connection), POLLIN, 0};
  return poll(&socket, 1, 0) != 0;
}

uint64_t X11RequestsIssued(::Display* connection) { return NextRequest(connection) - 1; }

}  // namespace platform
