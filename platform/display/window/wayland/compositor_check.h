// Whether the socket that WAYLAND_DISPLAY names holds a compositor, asked in
// bounded time before SDL is given it (SDL's video start waits for ever on a
// socket that never answers, and crashes on one that closes), and the bounded
// wait for a Wayland callback that the check and the window's first frame share.
#pragma once

#include <string>

struct wl_display;
struct wl_event_queue;

namespace platform {

// What the check of WAYLAND_DISPLAY's socket found.
struct CompositorCheck {
  bool connected = false;  // the socket took the connection
  bool answered = false;   // a compositor answered a round trip on it in time
  std::string failure;     // else one line: the socket and what it did
};

// Connects to the socket WAYLAND_DISPLAY names, as SDL would, and waits at most `timeout_ms` for the answer to one
// round trip; then lets go of the connection.
CompositorCheck CheckCompositor(int timeout_ms);

// How a bounded wait for a callback on a queue ended.
enum class CallbackWait {
  kDone,
  kTimedOut,            // nothing came
  kTimedOutAfterBytes,  // what came held no answer
  kConnectionFailed,
};

// Reads and dispatches `queue` of `display` (nullptr: its default queue) until `done` turns true (set by a callback's
// listener), the connection fails, or `timeout_ms` passed.
CallbackWait WaitForCallback(wl_display* display, wl_event_queue* queue, const bool& done, int timeout_ms);

}  // namespace platform
