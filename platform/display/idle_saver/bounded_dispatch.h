// Waiting on a Wayland connection for something to happen, bounded in time,
// so that a compositor that never answers cannot hang the saver's start.
#pragma once

#include <functional>

struct wl_display;

namespace platform {

// Reads and dispatches `display`'s default queue until `done` holds, at most `timeout_ms`; false when it did not hold.
bool DispatchUntil(wl_display* display, const std::function<bool()>& done, int timeout_ms);
// `count` round trips to the compositor in at most `timeout_ms` together; false when they did not all come back.
bool RoundTripsWithin(wl_display* display, int count, int timeout_ms);

}  // namespace platform
