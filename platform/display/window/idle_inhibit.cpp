// On Wayland an idle inhibitor of the program's own on the picture window's
// surface (the idle-inhibit protocol). Elsewhere, and on a compositor without
// the protocol, SDL's screen-saver calls, which are undone properly there
// (X11's screen-saver extension, the desktop's D-Bus inhibit).
#include "platform/display/window/idle_inhibit.h"

#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "platform/display/window/wayland_connection.h"

namespace platform {

void LetDesktopIdleFromTheStart() { SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); }

IdleInhibit::IdleInhibit(SDL_Window* window, WaylandConnection* wayland) {
  if (wayland == nullptr || wayland->IdleInhibitManager() == nullptr) return;
  wayland_ = wayland;
  surface_ = SurfaceOf(window);
}

void IdleInhibit::HoldOff() {
  if (held_off_) return;
  held_off_ = true;
  if (wayland_ == nullptr) {
    SDL_DisableScreenSaver();
    return;
  }
  inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(wayland_->IdleInhibitManager(), surface_);
  wayland_->Flush();
}

void IdleInhibit::Release() {
  if (!held_off_) return;
  held_off_ = false;
  if (wayland_ == nullptr) {
    SDL_EnableScreenSaver();
    return;
  }
  zwp_idle_inhibitor_v1_destroy(inhibitor_);
  inhibitor_ = nullptr;
  wayland_->Flush();
}

void IdleInhibit::Abandon() {
  held_off_ = false;
  inhibitor_ = nullptr;
}

}  // namespace platform
