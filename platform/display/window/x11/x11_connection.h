// The X connection and window under an SDL window, for what the window
// display does on X itself: painting, counting requests, looking for input,
// and noticing the connection break.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>

namespace platform {

struct X11Window {
  ::Display* connection = nullptr;  // null when the window is not on X11
  ::Window window = 0;
};

// The X connection and window of `window`; SDL pushes its surface and reads its events on this same connection.
X11Window X11WindowOf(SDL_Window* window);
// True when events wait on `connection`, in Xlib's queue or on the socket, without blocking. With
// `read_client_queue` it also reads what Xlib's transport took off the socket while it wrote (a flush does), which
// costs reads of the socket; without, one poll of it.
bool X11EventsWaiting(::Display* connection, bool read_client_queue);
// True when events wait in Xlib's queue of `connection`, read off the socket by an earlier call; no I/O.
bool X11EventsQueued(::Display* connection);
// The descriptor of the X connection of `window`, from now on watched: when it breaks, ConnectionLost() turns true
// and the display's wait is woken instead of Xlib ending the process. -1 when the window is not on X11 (SDL then
// waits).
int WatchX11Connection(SDL_Window* window);
// The protocol requests issued on `connection` so far: Xlib numbers every request it sends.
uint64_t X11RequestsIssued(::Display* connection);

}  // namespace platform
