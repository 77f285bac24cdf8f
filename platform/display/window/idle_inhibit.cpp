// On Wayland an idle inhibitor of the program's own on the picture window's
// surface (the idle-inhibit protocol), bound on a queue of its own so that
// SDL's event handling never meets it. Elsewhere, and on a compositor without
// the protocol, SDL's screen-saver calls, which are undone properly there
// (X11's screen-saver extension, the desktop's D-Bus inhibit).
#include "platform/display/window/idle_inhibit.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace platform {
namespace {

void NoteGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0) return;
  *static_cast<zwp_idle_inhibit_manager_v1**>(data) = static_cast<zwp_idle_inhibit_manager_v1*>(
      wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void NoteGlobalGone(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {NoteGlobal, NoteGlobalGone};

}  // namespace

void LetDesktopIdleFromTheStart() { SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); }

IdleInhibit::IdleInhibit(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  queue_ = wl_display_create_queue(display_);
  // A wrapper puts the registry on the private queue before any of its events can arrive.
  auto* display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue), queue_);
  wl_registry* registry = wl_display_get_registry(display_on_queue);
  wl_proxy_wrapper_destroy(display_on_queue);
  wl_registry_add_listener(registry, &kRegistryListener, &manager_);
  wl_display_roundtrip_queue(display_, queue_);
  wl_registry_destroy(registry);
}

IdleInhibit::~IdleInhibit() {
  Release();
  if (manager_ != nullptr) zwp_idle_inhibit_manager_v1_destroy(manager_);
  if (queue_ != nullptr) {
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
}

void IdleInhibit::HoldOff() {
  if (held_off_) return;
  held_off_ = true;
  if (manager_ == nullptr) {
    SDL_DisableScreenSaver();
    return;
  }
  inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(manager_, surface_);
  wl_display_flush(display_);
}

void IdleInhibit::Release() {
  if (!held_off_) return;
  held_off_ = false;
  if (manager_ == nullptr) {
    SDL_EnableScreenSaver();
    return;
  }
  zwp_idle_inhibitor_v1_destroy(inhibitor_);
  inhibitor_ = nullptr;
  wl_display_flush(display_);
}

void IdleInhibit::Abandon() {
  held_off_ = false;
  inhibitor_ = nullptr;
  manager_ = nullptr;
  queue_ = nullptr;
}

}  // namespace platform
