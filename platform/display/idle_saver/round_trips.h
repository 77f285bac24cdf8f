// Round trips to the compositor in bounded time, for the saver's start: what
// a round trip's answer follows (globals, outputs' descriptions, a surface's
// first size) has come by then, and a compositor that stops answering cannot
// hang it.
#pragma once

struct wl_display;

namespace platform {

// `count` round trips on `display`'s default queue in at most `timeout_ms` together; false when they did not all
// come back.
bool RoundTripsWithin(wl_display* display, int count, int timeout_ms);

}  // namespace platform
