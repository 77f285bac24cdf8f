// Starting SDL video and the one full-screen window, or saying that there is
// no desktop to run on.
#include "platform/display/window/open_window_display.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/display/real_clock.h"
#include "platform/display/window/display_connection.h"
#include "platform/display/window/termination_signals.h"
#include "platform/display/window/window_display.h"

namespace platform {
namespace {

bool DesktopNamed() {
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return (x_display != nullptr && *x_display != '\0') || (wayland_display != nullptr && *wayland_display != '\0');
}

}  // namespace

std::unique_ptr<Display> OpenWindowDisplay() { return OpenWindowDisplay(WindowDisplayOptions{}); }

std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options) {
  if (!DesktopNamed()) return nullptr;
  // The program ends itself on termination signals; SDL must not turn them into quit events.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // Draw into the window's own framebuffer, not through an OpenGL texture (still overridable from the environment).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;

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

  const int display_fd = DisplayConnectionFd(window);
  if (display_fd >= 0) EndProgramWhenDisplayIsLost();
  UseFineTimerSlack();
  CatchTerminationSignals();
  return std::make_unique<WindowDisplay>(window, display_fd, options);
}

}  // namespace platform
