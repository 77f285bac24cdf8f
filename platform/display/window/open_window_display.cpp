// Starting SDL video and the one full-screen window, or saying that there is
// no desktop to run on; and the steps every way of opening shares.
#include "platform/display/window/open_window_display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/display/real_clock.h"
#include "platform/display/window/display_connection.h"
#include "platform/display/window/window_display.h"
#include "platform/display/window/window_opening_steps.h"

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

bool StartDesktopVideo(const char* drivers, const WindowDisplayOptions& options, std::string& failure) {
  // A driver the user chose through SDL_VIDEODRIVER is kept, whatever it is.
  const bool driver_chosen_by_user = Named("SDL_VIDEODRIVER");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // The program ends itself on termination signals; SDL must not turn them into quit events.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // Draw into the window's own framebuffer, not through an OpenGL texture (still overridable from the environment).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL would hold the screen saver off from the start; the window display holds it off only while a show runs, and
  // a screen saver's display never (nothing may change that from the environment then).
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1",
                          options.let_desktop_idle ? SDL_HINT_OVERRIDE : SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = std::string("SDL video did not start: ") + SDL_GetError();
    return false;
  }
  if (!driver_chosen_by_user && !OnDesktop(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    failure = "SDL video started on no desktop";
    return false;
  }
  return true;
}

WindowOpening DisplayOnWindow(SDL_Window* window, const WindowPlace& place, const WindowDisplayOptions& options) {
  WindowOpening opening;
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    opening.failure =
        window == nullptr ? std::string("no window: ") + SDL_GetError() : "the window has no 32-bit surface";
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return opening;
  }
  const int display_fd = WatchDisplayConnection(window);
  UseFineTimerSlack();
  opening.place = place;
  opening.place.width = surface->w;
  opening.place.height = surface->h;
  opening.display = std::make_unique<WindowDisplay>(window, display_fd, options);
  return opening;
}

std::unique_ptr<Display> OpenWindowDisplay() { return OpenWindowDisplay(WindowDisplayOptions{}); }

std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options) {
  return OpenOwnWindowDisplay(options).display;
}

WindowOpening OpenOwnWindowDisplay(const WindowDisplayOptions& options) {
  WindowOpening opening;
  const char* drivers = DesktopVideoDrivers();
  if (drivers == nullptr) {
    opening.failure = "no desktop display (DISPLAY or WAYLAND_DISPLAY)";
    return opening;
  }
  if (!StartDesktopVideo(drivers, options, opening.failure)) return opening;

  SDL_DisplayMode desktop{};
  SDL_Window* window = nullptr;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    // Without a window manager a smaller window would stay small, so ask for the desktop's size.
    window = SDL_CreateWindow("Dazzle Beads", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  WindowPlace place;
  SDL_Rect bounds{};
  if (window != nullptr && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0) {
    place.x = bounds.x;
    place.y = bounds.y;
  }
  opening = DisplayOnWindow(window, place, options);
  if (!opening.display) return opening;
  SDL_ShowCursor(SDL_DISABLE);
  if (options.input == WindowInput::kKeys) SDL_StartTextInput();
  return opening;
}

}  // namespace platform
