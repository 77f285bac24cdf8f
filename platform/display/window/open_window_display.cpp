// Starting SDL video and the one full-screen window, or saying that there is
// no desktop to run on.
#include "platform/display/window/open_window_display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/display/real_clock.h"
#include "platform/display/window/display_connection.h"
#include "platform/display/window/window_display.h"

namespace platform {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL's video drivers for the desktops that are named, so that SDL tries no
// other (an off-screen or console driver would show the program nowhere).
const char* DesktopVideoDrivers() {
  const bool x11 = Named("DISPLAY");
  const bool wayland = Named("WAYLAND_DISPLAY");
  if (x11 && wayland) return "x11,wayland";
  if (wayland) return "wayland";
  if (x11) return "x11";
  return nullptr;
}

bool OnDesktop(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

std::unique_ptr<Display> OpenWindowDisplay() { return OpenWindowDisplay(WindowDisplayOptions{}); }

std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options) {
  const char* drivers = DesktopVideoDrivers();
  if (drivers == nullptr) return nullptr;
  // A driver the user chose through SDL_VIDEODRIVER is kept, whatever it is.
  const bool driver_chosen_by_user = Named("SDL_VIDEODRIVER");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // The program ends itself on termination signals; SDL must not turn them into quit events.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // Draw into the window's own framebuffer, not through an OpenGL texture (still overridable from the environment).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  if (!driver_chosen_by_user && !OnDesktop(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }

  SDL_DisplayMode desktop{};
  SDL_Window* window = nullptr;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    // Without a window manager a smaller window would stay small, so ask for the desktop's size.
    window = SDL_CreateWindow("Dazzle Beads", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  const int display_fd = WatchDisplayConnection(window);
  UseFineTimerSlack();
  return std::make_unique<WindowDisplay>(window, display_fd, options);
}

}  // namespace platform
