// Opening, closing and repainting the black windows. Display indices shift
// when one goes away, so every display change is answered by looking at
// where each window lies now, not by remembering indices.
#include "platform/display/window/output_windows.h"

#include <algorithm>
#include <string>

namespace platform {

void OutputWindows::CloseAll() {
  for (BlackWindow& black : windows_) Close(black);
  windows_.clear();
}

void OutputWindows::Close(BlackWindow& black) {
  black.canvas.reset();  // a renderer goes before its window
  SDL_DestroyWindow(black.window);
  black.window = nullptr;
}

void OutputWindows::Open(int display_index) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(display_index, &bounds) != 0) return;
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
  windows_.push_back(BlackWindow{window, std::move(canvas)});
}

void OutputWindows::Reconcile() {
  const int display_count = SDL_GetNumVideoDisplays();
  std::vector<bool> covered(static_cast<size_t>(std::max(display_count, 0)), false);
  const auto take = [&covered, display_count](int display_index) {
    if (display_index < 0 || display_index >= display_count || covered[display_index]) return false;
    covered[display_index] = true;
    return true;
  };
  take(SDL_GetWindowDisplayIndex(picture_window_));
  for (auto black = windows_.begin(); black != windows_.end();) {
    if (take(SDL_GetWindowDisplayIndex(black->window))) {
      ++black;
      continue;
    }
    Close(*black);
    black = windows_.erase(black);
  }
  for (int display_index = 0; display_index < display_count; ++display_index) {
    if (!covered[display_index]) Open(display_index);
  }
}

bool OutputWindows::Holds(Uint32 window_id) const {
  for (const BlackWindow& black : windows_) {
    if (SDL_GetWindowID(black.window) == window_id) return true;
  }
  return false;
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
