// On Wayland an idle inhibitor of the program's own on the picture window's
// surface (the idle-inhibit protocol). Elsewhere, and on a compositor without
// the protocol, SDL's screen-saver calls (the desktop's D-Bus inhibit, X11's
// screen saver extension). SDL 2 (up to 2.32) on X11 suspends the screen saver
// through the extension whenever no D-Bus screen saver took the inhibition,
// but SDL_EnableScreenSaver then returns early from its D-Bus step and never
// lifts that suspension; so the release lifts it on SDL's own X connection.
#include "platform/display/window/idle_inhibit.h"

#include <SDL_syswm.h>
#include <X11/extensions/scrnsaver.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "platform/display/window/wayland/wayland_connection.h"

namespace platform {
namespace {

// Ends this client's suspension of the X screen saver; a client that holds none is left as it is by the server.
void LiftXScreenSaverSuspension(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* connection = info.info.x11.display;
  int event_base = 0;
  int error_base = 0;
  int major_version = 0;
  int minor_version = 0;
  // Suspension came with version 1.1 of the extension; SDL asks the same before it suspends.
  if (!XScreenSaverQueryExtension(connection, &event_base, &error_base) ||
      !XScreenSaverQueryVersion(connection, &major_version, &minor_version) ||
      (major_version == 1 && minor_version < 1) || major_version < 1) {
    return;
  }
  XScreenSaverSuspend(connection, False);
  XFlush(connection);
}

}  // namespace

void LetDesktopIdleFromTheStart(bool whatever_the_environment) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1",
                          whatever_the_environment ? SDL_HINT_OVERRIDE : SDL_HINT_DEFAULT);
}

IdleInhibit::IdleInhibit(SDL_Window* window, WaylandConnection* wayland) : window_(window) {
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
    LiftXScreenSaverSuspension(window_);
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
