// Waiting on a Wayland connection for something to happen, bounded in time,
// so that a compositor that never answers cannot hang a start.
#pragma once

#include <functional>

struct wl_display;
struct wl_event_queue;

namespace platform {

// Reads `display` and dispatches `queue` (nullptr: the default queue) until `done` holds, at most `timeout_ms`; false
// when it did not hold.
bool DispatchUntil(wl_display* display, wl_event_queue* queue, const std::function<bool()>& done, int timeout_ms);
// `count` round trips to the compositor in at most `timeout_ms` together; false when they did not all come back.
bool RoundTripsWithin(wl_display* display, int count, int timeout_ms);

}  // namespace platform
