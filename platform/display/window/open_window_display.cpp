// Starting SDL video and the full-screen windows, or saying why there are
// none: no desktop named, or the driver that tried and SDL's own error; and
// the steps every way of opening shares.
#include "platform/display/window/open_window_display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/display/real_clock.h"
#include "platform/display/window/idle_inhibit.h"
#include "platform/display/window/wayland/compositor_check.h"
#include "platform/display/window/window_display.h"
#include "platform/display/window/window_opening_steps.h"
#include "platform/display/window/x11/x11_connection.h"

namespace platform {
namespace {

// How long a compositor may take to answer a round trip before its socket counts as no compositor's.
constexpr int kLongestCompositorAnswerMs = 1000;

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL's video drivers for the desktops that are named, so that SDL tries no
// other (an off-screen or console driver would show the program nowhere).
// Where both are named the program is a Wayland client first: through
// Xwayland a compositor need not let an X11 window choose its output (sway
// puts every new one on the focused output) nor heed X11's screen-saver
// suspension, and natively the window costs no more.
const char* DesktopVideoDrivers() {
  const bool x11 = Named("DISPLAY");
  const bool wayland = Named("WAYLAND_DISPLAY");
  if (x11 && wayland) return "wayland,x11";
  if (wayland) return "wayland";
  if (x11) return "x11";
  return nullptr;
}

// Checks that the Wayland socket that SDL would be given holds a compositor, when SDL would try one. If not, SDL is
// left X11 where DISPLAY names it too and the socket is noted as passed over; else the check's failure ends the
// opening (false).
bool CompositorAnswers(const char*& drivers, WindowOpening& opening) {
  const char* driver_chosen_by_user = Named("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
  const char* tried = driver_chosen_by_user != nullptr ? driver_chosen_by_user : drivers;
  // WAYLAND_SOCKET hands over a connection that only one client may take: SDL.
  if (!Named("WAYLAND_DISPLAY") || Named("WAYLAND_SOCKET") || std::strstr(tried, "wayland") == nullptr) return true;
  const CompositorCheck check = CheckCompositor(kLongestCompositorAnswerMs);
  // A socket that takes no connection fails SDL at once, with its own words.
  if (check.answered || !check.connected) return true;
  const std::string failure = "wayland: " + check.failure;
  if (driver_chosen_by_user == nullptr && Named("DISPLAY")) {
    drivers = "x11";
    opening.passed_over = failure;
    return true;
  }
  opening.failure = failure;
  return false;
}

bool OnDesktop(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

bool StartDesktopVideo(const char* drivers, const WindowDisplayOptions& options, std::string& failure) {
  // A driver the user chose through SDL_VIDEODRIVER is kept, whatever it is.
  const bool driver_chosen_by_user = Named("SDL_VIDEODRIVER");
  const char* drivers_tried = driver_chosen_by_user ? std::getenv("SDL_VIDEODRIVER") : drivers;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // The program ends itself on termination signals; SDL must not turn them into quit events.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // A window surface only where the desktop has one of its own, not one emulated through an OpenGL texture; where
  // there is none, the window canvas uses a renderer (still overridable from the environment).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The picture's window must stay when a key goes to a black window on another display.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  LetDesktopIdleFromTheStart(options.let_desktop_idle);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure = std::string(drivers_tried) + ": " + SDL_GetError();
    return false;
  }
  if (!driver_chosen_by_user && !OnDesktop(SDL_GetCurrentVideoDriver())) {
    failure = std::string(drivers_tried) + ": SDL started the " + SDL_GetCurrentVideoDriver() + " driver instead";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

WindowOpening DisplayOnPicture(PictureWindow picture, std::unique_ptr<WaylandConnection> wayland,
                               const WindowPlace& place, const WindowDisplayOptions& options,
                               const std::string& failure) {
  WindowOpening opening;
  if (picture.window == nullptr) {
    opening.failure = std::string(SDL_GetCurrentVideoDriver()) + ": " + (failure.empty() ? "no reason given" : failure);
    wayland.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return opening;
  }
  const int connection_fd = wayland != nullptr ? wayland->Descriptor() : WatchX11Connection(picture.window);
  UseFineTimerSlack();
  opening.place = place;
  opening.display = std::make_unique<WindowDisplay>(std::move(picture), std::move(wayland), connection_fd, options);
  return opening;
}

std::unique_ptr<Display> OpenWindowDisplay() { return OpenWindowDisplay(WindowDisplayOptions{}); }

std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options) {
  return OpenOwnWindowDisplay(options).display;
}

std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options, std::string& why_not) {
  why_not.clear();
  if (DesktopVideoDrivers() == nullptr) return nullptr;
  WindowOpening opening = OpenOwnWindowDisplay(options);
  why_not = opening.display ? opening.passed_over : opening.failure;
  return std::move(opening.display);
}

WindowOpening OpenOwnWindowDisplay(const WindowDisplayOptions& options) {
  WindowOpening opening;
  const char* drivers = DesktopVideoDrivers();
  if (drivers == nullptr) {
    opening.failure = "no desktop display (DISPLAY or WAYLAND_DISPLAY)";
    return opening;
  }
  if (!CompositorAnswers(drivers, opening)) return opening;
  if (!StartDesktopVideo(drivers, options, opening.failure)) {
    if (!opening.passed_over.empty()) opening.failure = opening.passed_over + "; " + opening.failure;
    return opening;
  }

  std::string error;
  std::unique_ptr<WaylandConnection> wayland;
  PictureWindow picture = OpenPictureWindow(options.canvas, wayland, error);
  WindowPlace place;
  SDL_Rect bounds{};
  if (picture.window != nullptr && SDL_GetDisplayBounds(picture.monitor_index, &bounds) == 0) {
    place = WindowPlace{0, bounds.x, bounds.y, bounds.w, bounds.h};
  }
  std::string passed_over = std::move(opening.passed_over);
  opening = DisplayOnPicture(std::move(picture), std::move(wayland), place, options, error);
  opening.passed_over = std::move(passed_over);
  if (!opening.display) return opening;
  SDL_ShowCursor(SDL_DISABLE);
  if (options.input == WindowInput::kKeys) SDL_StartTextInput();
  return opening;
}

}  // namespace platform
