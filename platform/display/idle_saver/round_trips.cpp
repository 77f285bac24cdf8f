// A round trip is a sync request whose callback the compositor answers after
// everything it sent before; the wait is the window display's bounded wait for
// a callback.
#include "platform/display/idle_saver/round_trips.h"

#include <wayland-client.h>

#include <cstdint>

#include "platform/display/real_clock.h"
#include "platform/display/window/wayland/compositor_check.h"

namespace platform {
namespace {

void OnSyncDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kSyncListener = {OnSyncDone};

}  // namespace

bool RoundTripsWithin(wl_display* display, int count, int timeout_ms) {
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{timeout_ms} * 1'000'000;
  for (int trip = 0; trip < count; ++trip) {
    bool answered = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &answered);
    const int remaining_ms = static_cast<int>((deadline_ns - MonotonicNowNs()) / 1'000'000);
    const CallbackWait wait = WaitForCallback(display, nullptr, answered, remaining_ms);
    wl_callback_destroy(sync);
    if (wait != CallbackWait::kDone) return false;
  }
  return true;
}

}  // namespace platform
