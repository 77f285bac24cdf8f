// Opening, closing and repainting the black windows. Each remembers the
// display it was made for, kept in step with SDL's display indices as
// displays come and go. SDL places a window by the displays' bounds, and a
// second full-screen window on the picture's output would push the picture
// out of full screen; so a display gets its window only while its bounds
// overlap no other's. Overlapping bounds are a mirror (which shows the
// picture anyway), separate X screens (all at 0,0, and SDL 2 opens every
// window on the first), or bounds SDL 2.26 keeps from before the outputs
// moved under Wayland (it takes an output's mode and place only once); the
// last may settle later, so those displays are tried again.
#include "platform/display/window/output_windows.h"

#include <algorithm>
#include <string>

namespace platform {

void OutputWindows::Close(BlackWindow& black) {
  black.canvas.reset();  // a renderer or its buffers go before the window
  SDL_DestroyWindow(black.window);
  black.window = nullptr;
}

void OutputWindows::CloseAll() {
  for (BlackWindow& black : windows_) Close(black);
  windows_.clear();
  unsettled_.clear();
}

void OutputWindows::Open(int display_index) {
  SDL_Rect bounds{};
  if (display_index < 0 || SDL_GetDisplayBounds(display_index, &bounds) != 0) return;
  // Made at the display's own size: a compositor's first configure could otherwise leave it at another.
  SDL_Window* window = SDL_CreateWindow("Dazzle Beads", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_index),
                                        SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_index), bounds.w, bounds.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window == nullptr) return;
  std::string why_not;
  std::unique_ptr<WindowCanvas> canvas = MakeWindowCanvas(window, choice_, wayland_, why_not);
  if (canvas == nullptr) {
    SDL_DestroyWindow(window);
    return;
  }
  canvas->ShowBlack();
  windows_.push_back(BlackWindow{window, std::move(canvas), display_index});
}

bool OutputWindows::Settled(int display_index) {
  SDL_Rect bounds{};
  if (display_index >= SDL_GetNumVideoDisplays() || SDL_GetDisplayBounds(display_index, &bounds) != 0 ||
      SDL_RectEmpty(&bounds)) {
    return false;
  }
  for (int other = 0; other < SDL_GetNumVideoDisplays(); ++other) {
    SDL_Rect other_bounds{};
    if (other != display_index && SDL_GetDisplayBounds(other, &other_bounds) == 0 &&
        SDL_HasIntersection(&bounds, &other_bounds)) {
      return false;
    }
  }
  return true;
}

void OutputWindows::OpenSettled() {
  for (auto waiting = unsettled_.begin(); waiting != unsettled_.end();) {
    if (!Settled(*waiting)) {
      ++waiting;
      continue;
    }
    Open(*waiting);
    waiting = unsettled_.erase(waiting);
  }
}

void OutputWindows::OpenAllBut(int picture_display) {
  for (int display_index = 0; display_index < SDL_GetNumVideoDisplays(); ++display_index) {
    const bool covered = std::any_of(windows_.begin(), windows_.end(),
                                     [&](const BlackWindow& black) { return black.display_index == display_index; });
    const bool waiting = std::find(unsettled_.begin(), unsettled_.end(), display_index) != unsettled_.end();
    if (display_index != picture_display && !covered && !waiting) unsettled_.push_back(display_index);
  }
  OpenSettled();
}

void OutputWindows::NoteDisplayAdded(int display_index, int picture_display) {
  for (BlackWindow& black : windows_) {
    if (black.display_index >= display_index) ++black.display_index;
  }
  for (int& waiting : unsettled_) {
    if (waiting >= display_index) ++waiting;
  }
  if (display_index != picture_display) unsettled_.push_back(display_index);
  OpenSettled();
}

void OutputWindows::NoteDisplayRemoved(int display_index) {
  unsettled_.erase(std::remove(unsettled_.begin(), unsettled_.end(), display_index), unsettled_.end());
  for (int& waiting : unsettled_) {
    if (waiting > display_index) --waiting;
  }
  for (auto black = windows_.begin(); black != windows_.end();) {
    if (black->display_index == display_index) {
      Close(*black);
      black = windows_.erase(black);
      continue;
    }
    if (black->display_index > display_index) --black->display_index;
    ++black;
  }
}

bool OutputWindows::Holds(Uint32 window_id) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [window_id](const BlackWindow& black) { return SDL_GetWindowID(black.window) == window_id; });
}

void OutputWindows::NoteWindowChange(Uint32 window_id, WindowChange change) {
  for (BlackWindow& black : windows_) {
    if (SDL_GetWindowID(black.window) == window_id) black.canvas->NoteWindowChange(change);
  }
}

void OutputWindows::ShowOwed() {
  for (BlackWindow& black : windows_) {
    if (black.canvas->FrameOwed()) black.canvas->ShowBlack();
  }
}

void OutputWindows::Abandon() {
  for (BlackWindow& black : windows_) static_cast<void>(black.canvas.release());
  windows_.clear();
}

}  // namespace platform
