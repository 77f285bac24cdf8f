// SDL 2 (up to 2.32) on X11 suspends the screen saver through the X server's
// screen saver extension whenever no D-Bus screen saver took the inhibition,
// but SDL_EnableScreenSaver then returns early from its D-Bus step and never
// lifts that suspension; so the window lifts it on SDL's own X connection.
#include "platform/display/window/screen_saver.h"

#include <SDL_syswm.h>
#include <X11/extensions/scrnsaver.h>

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

void LetScreenSaverAct(SDL_Window* window, bool may_act) {
  if (!may_act) {
    SDL_DisableScreenSaver();
    return;
  }
  SDL_EnableScreenSaver();
  LiftXScreenSaverSuspension(window);
}

}  // namespace platform
