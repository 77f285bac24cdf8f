// The full-screen black windows on every display but the picture's, so that
// the whole desk is dark while the program runs. A display that comes or goes
// while it runs gains or loses its window.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/display/window/window_canvas.h"

namespace platform {

class OutputWindows {
 public:
  // Black windows beside `picture_window`, drawn through canvases that `choice` asks for; `wayland` is the
  // picture window's Wayland connection, or nullptr.
  OutputWindows(SDL_Window* picture_window, WindowCanvasChoice choice, WaylandConnection* wayland)
      : picture_window_(picture_window), choice_(choice), wayland_(wayland) {}
  ~OutputWindows() { CloseAll(); }
  OutputWindows(const OutputWindows&) = delete;
  OutputWindows& operator=(const OutputWindows&) = delete;

  // Gives every display but the picture window's one black window, and closes those whose display went away or
  // that share a display with the picture or with each other.
  void Reconcile();
  // True when the window with `window_id` is one of the black windows.
  bool Holds(Uint32 window_id) const;
  // Notes what happened to the black window with `window_id`; ShowOwed makes up for it.
  void NoteWindowChange(Uint32 window_id, WindowChange change);
  // Paints the black windows that lost what they showed.
  void ShowOwed();
  // How many black windows there are.
  int Count() const { return static_cast<int>(windows_.size()); }
  // Closes every black window.
  void CloseAll();
  // Forgets every window without a word to the desktop, for a connection that is gone.
  void Abandon();

 private:
  struct BlackWindow {
    SDL_Window* window = nullptr;
    std::unique_ptr<WindowCanvas> canvas;
  };

  void Open(int display_index);
  void Close(BlackWindow& black);

  SDL_Window* picture_window_;
  WindowCanvasChoice choice_;
  WaylandConnection* wayland_;
  std::vector<BlackWindow> windows_;
};

}  // namespace platform
