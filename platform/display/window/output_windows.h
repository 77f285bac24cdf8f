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
  // Black windows drawn through canvases that `choice` asks for; `wayland` is the desktop's Wayland connection, or
  // nullptr.
  OutputWindows(WindowCanvasChoice choice, WaylandConnection* wayland) : choice_(choice), wayland_(wayland) {}
  ~OutputWindows() { CloseAll(); }
  OutputWindows(const OutputWindows&) = delete;
  OutputWindows& operator=(const OutputWindows&) = delete;

  // Gives every display but the one at `picture_display` (SDL's display index) a black window of its own, each once
  // its place on the desk is settled.
  void OpenAllBut(int picture_display);
  // A display came at `display_index`, those from there on moved up one: it gets a black window unless it is
  // `picture_display`, where the picture is, once its place is settled.
  void NoteDisplayAdded(int display_index, int picture_display);
  // Opens the windows of displays whose place on the desk has settled since they came.
  void OpenSettled();
  // The display at `display_index` went, those after it moved down one: its black window goes too.
  void NoteDisplayRemoved(int display_index);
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
    int display_index = 0;  // SDL's index of the display it covers
  };

  void Open(int display_index);
  static void Close(BlackWindow& black);
  static bool Settled(int display_index);

  WindowCanvasChoice choice_;
  WaylandConnection* wayland_;
  std::vector<BlackWindow> windows_;
  std::vector<int> unsettled_;  // displays waiting for their window
};

}  // namespace platform
