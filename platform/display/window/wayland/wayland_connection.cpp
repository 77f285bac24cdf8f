// libwayland's rules for a client that waits on the descriptor itself: take
// what is queued, prepare the read, flush, poll, then read or cancel. SDL
// dispatches what was read for it on its next pump; the program's own queue
// is dispatched here.
#include "platform/display/window/wayland/wayland_connection.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "platform/display/real_clock.h"
#include "platform/display/window/wayland/compositor_check.h"

namespace platform {
namespace {

struct Globals {
  wl_shm* shared_memory = nullptr;
  zwp_idle_inhibit_manager_v1* idle_inhibit_manager = nullptr;
};

void NoteGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    globals.shared_memory = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
    globals.idle_inhibit_manager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}

void NoteGlobalGone(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {NoteGlobal, NoteGlobalGone};

void NoteFrameDone(void* data, wl_callback* /*callback*/, uint32_t /*time_ms*/) { *static_cast<bool*>(data) = true; }

constexpr wl_callback_listener kFrameListener = {NoteFrameDone};

bool WaylandInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
}

// `proxy` as a wrapper whose requests make objects on `queue`; destroy with wl_proxy_wrapper_destroy.
template <typename Proxy>
Proxy* OnQueue(Proxy* proxy, wl_event_queue* queue) {
  auto* wrapper = static_cast<Proxy*>(wl_proxy_create_wrapper(proxy));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  return wrapper;
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WaylandInfo(window, info)) return nullptr;
  return std::make_unique<WaylandConnection>(info.info.wl.display);
}

wl_surface* SurfaceOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return WaylandInfo(window, info) ? info.info.wl.surface : nullptr;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
  queue_ = wl_display_create_queue(display_);
  // Through a wrapper the registry is on the private queue before any of its events can arrive.
  wl_display* display_on_queue = OnQueue(display_, queue_);
  wl_registry* registry = wl_display_get_registry(display_on_queue);
  wl_proxy_wrapper_destroy(display_on_queue);
  Globals globals;
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip_queue(display_, queue_);
  wl_registry_destroy(registry);
  shared_memory_ = globals.shared_memory;
  idle_inhibit_manager_ = globals.idle_inhibit_manager;
}

WaylandConnection::~WaylandConnection() {
  if (queue_ == nullptr) return;
  if (idle_inhibit_manager_ != nullptr) zwp_idle_inhibit_manager_v1_destroy(idle_inhibit_manager_);
  if (shared_memory_ != nullptr) wl_shm_destroy(shared_memory_);
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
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
  DispatchOwnEvents();
}

void WaylandConnection::DispatchOwnEvents() {
  if (queue_ != nullptr) wl_display_dispatch_queue_pending(display_, queue_);
}

void WaylandConnection::Flush() { wl_display_flush(display_); }

bool WaylandConnection::Broken() const { return wl_display_get_error(display_) != 0; }

void WaylandConnection::Abandon() {
  queue_ = nullptr;
  shared_memory_ = nullptr;
  idle_inhibit_manager_ = nullptr;
}

CompositorFrames::CompositorFrames(WaylandConnection& connection, SDL_Window* window)
    : CompositorFrames(connection, SurfaceOf(window)) {}

CompositorFrames::CompositorFrames(WaylandConnection& connection, wl_surface* surface) : connection_(connection) {
  if (surface != nullptr && connection.OwnQueue() != nullptr) surface_ = OnQueue(surface, connection.OwnQueue());
}

CompositorFrames::~CompositorFrames() {
  if (asked_ != nullptr) wl_callback_destroy(asked_);
  if (surface_ != nullptr) wl_proxy_wrapper_destroy(surface_);
}

void CompositorFrames::NoteDone(void* data, wl_callback* callback, uint32_t /*time_ms*/) {
  auto& frames = *static_cast<CompositorFrames*>(data);
  wl_callback_destroy(callback);
  frames.asked_ = nullptr;
  frames.came_ns_ = MonotonicNowNs();
}

void CompositorFrames::Ask() {
  if (surface_ == nullptr || asked_ != nullptr || connection_.Broken()) return;
  static constexpr wl_callback_listener kListener = {NoteDone};
  asked_ = wl_surface_frame(surface_);
  wl_callback_add_listener(asked_, &kListener, this);
  wl_surface_commit(surface_);
  connection_.Flush();
}

int64_t CompositorFrames::TakeFrame() {
  const int64_t came_ns = came_ns_;
  came_ns_ = -1;
  return came_ns;
}

void CompositorFrames::Abandon() {
  asked_ = nullptr;
  surface_ = nullptr;
}

void WaitUntilShown(WaylandConnection& connection, SDL_Window* window, int timeout_ms) {
  wl_surface* sdl_surface = SurfaceOf(window);
  if (sdl_surface == nullptr) return;
  wl_display* display = connection.Handle();
  wl_event_queue* queue = connection.OwnQueue();
  wl_surface* surface = OnQueue(sdl_surface, queue);
  bool shown = false;
  wl_callback* frame = wl_surface_frame(surface);
  wl_callback_add_listener(frame, &kFrameListener, &shown);
  wl_surface_commit(surface);
  wl_proxy_wrapper_destroy(surface);
  WaitForCallback(display, queue, shown, timeout_ms);
  wl_callback_destroy(frame);
  // What was read for SDL meanwhile (the output the window entered) becomes SDL's knowledge now.
  SDL_PumpEvents();
}

}  // namespace platform
