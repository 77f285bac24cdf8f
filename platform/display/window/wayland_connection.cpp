// libwayland's rules for a client that waits on the descriptor itself: take
// what is queued, prepare the read, flush, poll, then read or cancel. SDL
// dispatches what was read on its next pump. The wait for a window's first
// frame uses a queue of its own, so that SDL's events stay for SDL.
#include "platform/display/window/wayland_connection.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

#include "platform/display/real_clock.h"

namespace platform {
namespace {

void NoteFrameDone(void* data, wl_callback* /*callback*/, uint32_t /*time_ms*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kFrameListener = {NoteFrameDone};

bool WaylandInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WaylandInfo(window, info)) return nullptr;
  return std::make_unique<WaylandConnection>(info.info.wl.display);
}

int WaylandConnection::Descriptor() const { return wl_display_get_fd(display_); }

bool WaylandConnection::PrepareRead() {
  if (wl_display_prepare_read(display_) != 0) return false;
  // A full socket (EAGAIN) sends the rest on the next flush; any other failure shows as a broken connection.
  wl_display_flush(display_);
  return true;
}

void WaylandConnection::FinishRead(bool readable) {
  if (readable) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
}

bool WaylandConnection::Broken() const { return wl_display_get_error(display_) != 0; }

void WaitUntilShown(SDL_Window* window, int timeout_ms) {
  SDL_SysWMinfo info;
  if (!WaylandInfo(window, info)) return;
  wl_display* display = info.info.wl.display;
  wl_event_queue* queue = wl_display_create_queue(display);
  auto* surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(info.info.wl.surface));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface), queue);
  bool shown = false;
  wl_callback* frame = wl_surface_frame(surface);
  wl_callback_add_listener(frame, &kFrameListener, &shown);
  wl_surface_commit(surface);
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{timeout_ms} * 1'000'000;
  while (!shown && wl_display_get_error(display) == 0) {
    if (wl_display_prepare_read_queue(display, queue) != 0) {
      wl_display_dispatch_queue_pending(display, queue);
      continue;
    }
    wl_display_flush(display);
    const int64_t remaining_ms = (deadline_ns - MonotonicNowNs()) / 1'000'000;
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    const int ready = remaining_ms > 0 ? poll(&watched, 1, static_cast<int>(remaining_ms)) : 0;
    if (ready > 0) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
      if (ready == 0 || errno != EINTR) break;
    }
  }
  wl_callback_destroy(frame);
  wl_proxy_wrapper_destroy(surface);
  wl_event_queue_destroy(queue);
  // What was read for SDL meanwhile (the output the window entered) becomes SDL's knowledge now.
  SDL_PumpEvents();
}

}  // namespace platform
