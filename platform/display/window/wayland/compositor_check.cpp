// The check asks for one wl_display.sync on a queue of its own and polls the
// descriptor against a deadline (libwayland's own round trip would block for
// ever). A socket that is no compositor either stays silent, sends what
// libwayland cannot read, or closes; each gets its own words.
#include "platform/display/window/wayland/compositor_check.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/display/real_clock.h"

namespace platform {
namespace {

void NoteDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kDoneListener = {NoteDone};

// The socket libwayland connects to for WAYLAND_DISPLAY: the name itself when absolute, else under XDG_RUNTIME_DIR.
std::string SocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const std::string display_name = name != nullptr && *name != '\0' ? name : "wayland-0";
  if (display_name.front() == '/') return display_name;
  const char* runtime_folder = std::getenv("XDG_RUNTIME_DIR");
  return (runtime_folder != nullptr ? std::string(runtime_folder) : std::string("$XDG_RUNTIME_DIR")) + "/" +
         display_name;
}

std::string WhatItDid(CallbackWait wait, int error_number, int timeout_ms) {
  const std::string within = " within " + std::to_string(timeout_ms) + " ms";
  if (wait == CallbackWait::kTimedOut) return "it did not answer" + within;
  // libwayland passes over messages to objects it does not know, which is what other bytes look like.
  if (wait == CallbackWait::kTimedOutAfterBytes) return "it sent what is no Wayland answer, and none came" + within;
  if (error_number == EPIPE || error_number == ECONNRESET) return "it closed the connection without an answer";
  if (error_number == EPROTO) return "it ended the connection with a protocol error";
  return std::string("it sent what is no Wayland message (") + std::strerror(error_number) + ")";
}

}  // namespace

CallbackWait WaitForCallback(wl_display* display, wl_event_queue* queue, const bool& done, int timeout_ms) {
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{timeout_ms} * 1'000'000;
  bool bytes_came = false;
  while (!done) {
    if (wl_display_get_error(display) != 0) return CallbackWait::kConnectionFailed;
    if ((queue != nullptr ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0) {
      if (queue != nullptr) {
        wl_display_dispatch_queue_pending(display, queue);
      } else {
        wl_display_dispatch_pending(display);
      }
      continue;
    }
    wl_display_flush(display);
    const int64_t remaining_ms = (deadline_ns - MonotonicNowNs()) / 1'000'000;
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    const int ready = remaining_ms > 0 ? poll(&watched, 1, static_cast<int>(remaining_ms)) : 0;
    if (ready > 0) {
      bytes_came = true;
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
      if (ready == 0 || errno != EINTR) return bytes_came ? CallbackWait::kTimedOutAfterBytes : CallbackWait::kTimedOut;
    }
  }
  return CallbackWait::kDone;
}

CompositorCheck CheckCompositor(int timeout_ms) {
  CompositorCheck check;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    check.failure = "cannot connect to " + SocketPath() + ": " + std::strerror(errno);
    return check;
  }
  check.connected = true;
  wl_event_queue* queue = wl_display_create_queue(display);
  // Through a wrapper the callback is on the check's queue before its answer can arrive.
  auto* display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue), queue);
  wl_callback* callback = wl_display_sync(display_on_queue);
  wl_proxy_wrapper_destroy(display_on_queue);
  bool done = false;
  wl_callback_add_listener(callback, &kDoneListener, &done);
  const CallbackWait wait = WaitForCallback(display, queue, done, timeout_ms);
  check.answered = wait == CallbackWait::kDone;
  if (!check.answered) {
    check.failure =
        SocketPath() + " is no Wayland compositor: " + WhatItDid(wait, wl_display_get_error(display), timeout_ms);
  }
  wl_callback_destroy(callback);
  wl_event_queue_destroy(queue);
  wl_display_disconnect(display);
  return check;
}

}  // namespace platform
