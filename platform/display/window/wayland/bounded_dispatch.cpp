// libwayland's prepare/read protocol against a deadline; a round trip is a
// sync request whose callback the compositor answers after all before it.
#include "platform/display/window/wayland/bounded_dispatch.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>

#include "platform/display/real_clock.h"

namespace platform {
namespace {

void OnSyncDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kSyncListener = {OnSyncDone};

}  // namespace

bool DispatchUntil(wl_display* display, wl_event_queue* queue, const std::function<bool()>& done, int timeout_ms) {
  const auto dispatch = [&] {
    if (queue != nullptr) {
      wl_display_dispatch_queue_pending(display, queue);
    } else {
      wl_display_dispatch_pending(display);
    }
  };
  // Fixed once, so neither unrelated events nor interrupted polls lengthen the wait.
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{timeout_ms} * 1'000'000;
  while (!done()) {
    if (wl_display_get_error(display) != 0) return false;
    // A nonzero result means the queue still holds undispatched events: they are run and `done`
    // asked again before any sleep. Zero announces a read, which must end in
    // wl_display_read_events or wl_display_cancel_read.
    if ((queue != nullptr ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0) {
      dispatch();
      continue;
    }
    // Requests still buffered, such as RoundTripsWithin's sync, must go out before the poll, or
    // the answer waited for could never come.
    wl_display_flush(display);
    // Rounds down: with 999,999 ns left this is 0, so the poll is skipped and the wait ends as
    // timed out.
    const int64_t remaining_ms = (deadline_ns - MonotonicNowNs()) / 1'000'000;
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    const int ready = remaining_ms > 0 ? poll(&watched, 1, static_cast<int>(remaining_ms)) : 0;
    if (ready > 0) {
      wl_display_read_events(display);
      dispatch();
    } else {
      wl_display_cancel_read(display);
      if (ready == 0 || errno != EINTR) return done();
    }
  }
  return true;
}

bool RoundTripsWithin(wl_display* display, int count, int timeout_ms) {
  // One deadline for all trips: of 1000 ms, a first trip taking 300 leaves the second at most 700.
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{timeout_ms} * 1'000'000;
  for (int trip = 0; trip < count; ++trip) {
    bool answered = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &answered);
    const int remaining_ms = static_cast<int>((deadline_ns - MonotonicNowNs()) / 1'000'000);
    const bool came = DispatchUntil(
        display, nullptr, [&answered] { return answered; }, remaining_ms);
    // Also destroyed after a timeout, since the listener points at `answered`, which ends with
    // this pass of the loop.
    wl_callback_destroy(sync);
    if (!came) return false;
  }
  return true;
}

}  // namespace platform
