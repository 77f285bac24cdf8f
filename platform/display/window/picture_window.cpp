// Where the picture goes. SDL knows the pointer under X11 only; a Wayland
// client cannot ask where the user is, but the compositor puts a new window
// on the output in use, so with several outputs the window opens windowed,
// is drawn once, and goes full screen on the output it was given.
#include "platform/display/window/picture_window.h"

#include <cstring>

#include "platform/display/window/x11/foreign_window.h"

namespace platform {
namespace {

constexpr char kTitle[] = "Dazzle Beads";
// How long the compositor may take to show a new window before the program goes on without knowing its output.
constexpr int kLongestFirstFrameWaitMs = 1000;

// The monitor that holds the pointer, or the primary (SDL's first) when that cannot be known.
int PointerMonitor() {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point pointer{x, y};
  for (int monitor_index = 0; monitor_index < SDL_GetNumVideoDisplays(); ++monitor_index) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(monitor_index, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) return monitor_index;
  }
  return 0;
}

SDL_Window* OpenFullScreen(int monitor_index) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(monitor_index, &bounds) != 0) return nullptr;
  // Without a window manager a smaller window would stay small, so ask for the monitor's size.
  return SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED_DISPLAY(monitor_index),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(monitor_index), bounds.w, bounds.h,
                          SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

PictureWindow OpenPictureWindow(WindowCanvasChoice choice, std::unique_ptr<WaylandConnection>& wayland,
                                std::string& why_not) {
  PictureWindow picture;
  const bool ask_compositor = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0 && SDL_GetNumVideoDisplays() > 1;
  if (ask_compositor) {
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    picture.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, bounds.w, bounds.h, 0);
  } else {
    picture.monitor_index = PointerMonitor();
    picture.window = OpenFullScreen(picture.monitor_index);
  }
  if (picture.window == nullptr) {
    why_not = SDL_GetError();
    return picture;
  }
  if (wayland == nullptr) wayland = WaylandConnection::Of(picture.window);
  picture.canvas = MakeWindowCanvas(picture.window, choice, wayland.get(), why_not);
  if (picture.canvas == nullptr) {
    SDL_DestroyWindow(picture.window);
    picture.window = nullptr;
    return picture;
  }
  // Only now: a renderer may have made the X window anew for its visual, destroying the one before.
  WatchOwnWindow(picture.window);
  if (ask_compositor && wayland != nullptr) {
    picture.canvas->ShowBlack();
    WaitUntilShown(*wayland, picture.window, kLongestFirstFrameWaitMs);
    picture.monitor_index = SDL_GetWindowDisplayIndex(picture.window);
    SDL_SetWindowFullscreen(picture.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return picture;
}

}  // namespace platform
