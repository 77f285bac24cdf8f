// The full-screen black windows on every monitor but the picture's, so that
// the whole desk is dark while the program runs. A monitor that comes or goes
// while it runs (hot-plug) gains or loses its window.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/display/window/window_canvas.h"

namespace platform {

class MonitorWindows {
 public:
  // Black windows drawn through canvases that `choice` asks for; `wayland` is the desktop's Wayland connection, or
  // nullptr.
  MonitorWindows(WindowCanvasChoice choice, WaylandConnection* wayland) : choice_(choice), wayland_(wayland) {}
  ~MonitorWindows() { CloseAll(); }
  MonitorWindows(const MonitorWindows&) = delete;
  MonitorWindows& operator=(const MonitorWindows&) = delete;

  // Gives every monitor but the one at `picture_monitor` (SDL's display index) a black window of its own, each once
  // its place on the desk is settled.
  void OpenAllBut(int picture_monitor);
  // Follows a monitor that came or went (SDL's display event): the black windows are opened and closed, and
  // `picture_monitor` kept pointing at the picture's monitor. True when the picture's own monitor went.
  bool NoteMonitorEvent(const SDL_DisplayEvent& event, int& picture_monitor);
  // Opens the windows of monitors whose place on the desk has settled since they came.
  void OpenSettled();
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
  // A monitor came at `monitor_index`, those from there on moved up one: it gets a black window unless it is
  // `picture_monitor`, where the picture is, once its place is settled.
  void NoteMonitorAdded(int monitor_index, int picture_monitor);
  // The monitor at `monitor_index` went, those after it moved down one: its black window goes too.
  void NoteMonitorRemoved(int monitor_index);

  struct BlackWindow {
    SDL_Window* window = nullptr;
    std::unique_ptr<WindowCanvas> canvas;
    int monitor_index = 0;  // SDL's display index of the monitor it covers
  };

  void Open(int monitor_index);
  static void Close(BlackWindow& black);
  static bool Settled(int monitor_index);

  WindowCanvasChoice choice_;
  WaylandConnection* wayland_;
  std::vector<BlackWindow> windows_;
  std::vector<int> unsettled_;  // monitors waiting for their window
};

}  // namespace platform
