// Opening, closing and repainting the black windows. Each remembers the
// monitor it was made for, kept in step with SDL's display indices as
// monitors come and go. SDL places a window by the monitors' bounds, and a
// second full-screen window on the picture's monitor would push the picture
// out of full screen; so a monitor gets its window only while its bounds
// overlap no other's. Overlapping bounds are a mirror (which shows the
// picture anyway), separate X screens (all at 0,0, and SDL 2 opens every
// window on the first), or bounds SDL 2.26 keeps from before the outputs
// moved under Wayland (it takes an output's mode and place only once); the
// last may settle later, so those monitors are tried again.
#include "platform/display/window/monitor_windows.h"

#include <algorithm>
#include <string>

namespace platform {

void MonitorWindows::Close(BlackWindow& black) {
  black.canvas.reset();  // a renderer or its buffers go before the window
  SDL_DestroyWindow(black.window);
  black.window = nullptr;
}

void MonitorWindows::CloseAll() {
  for (BlackWindow& black : windows_) Close(black);
  windows_.clear();
  unsettled_.clear();
}

void MonitorWindows::Open(int monitor_index) {
  SDL_Rect bounds{};
  if (monitor_index < 0 || SDL_GetDisplayBounds(monitor_index, &bounds) != 0) return;
  // Made at the monitor's own size: a compositor's first configure could otherwise leave it at another.
  SDL_Window* window = SDL_CreateWindow("Dazzle Beads", SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor_index),
                                        SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor_index), bounds.w, bounds.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window == nullptr) return;
  std::string why_not;
  std::unique_ptr<WindowCanvas> canvas = MakeWindowCanvas(window, choice_, wayland_, why_not);
  if (canvas == nullptr) {
    SDL_DestroyWindow(window);
    return;
  }
  canvas->ShowBlack();
  windows_.push_back(BlackWindow{window, std::move(canvas), monitor_index});
}

bool MonitorWindows::Settled(int monitor_index) {
  SDL_Rect bounds{};
  if (monitor_index >= SDL_GetNumVideoDisplays() || SDL_GetDisplayBounds(monitor_index, &bounds) != 0 ||
      SDL_RectEmpty(&bounds)) {
    return false;
  }
  for (int other = 0; other < SDL_GetNumVideoDisplays(); ++other) {
    SDL_Rect other_bounds{};
    if (other != monitor_index && SDL_GetDisplayBounds(other, &other_bounds) == 0 &&
        SDL_HasIntersection(&bounds, &other_bounds)) {
      return false;
    }
  }
  return true;
}

void MonitorWindows::OpenSettled() {
  for (auto waiting = unsettled_.begin(); waiting != unsettled_.end();) {
    if (!Settled(*waiting)) {
      ++waiting;
      continue;
    }
    Open(*waiting);
    waiting = unsettled_.erase(waiting);
  }
}

void MonitorWindows::OpenAllBut(int picture_monitor) {
  for (int monitor_index = 0; monitor_index < SDL_GetNumVideoDisplays(); ++monitor_index) {
    const bool covered = std::any_of(windows_.begin(), windows_.end(),
                                     [&](const BlackWindow& black) { return black.monitor_index == monitor_index; });
    const bool waiting = std::find(unsettled_.begin(), unsettled_.end(), monitor_index) != unsettled_.end();
    if (monitor_index != picture_monitor && !covered && !waiting) unsettled_.push_back(monitor_index);
  }
  OpenSettled();
}

bool MonitorWindows::NoteMonitorEvent(const SDL_DisplayEvent& event, int& picture_monitor) {
  const int monitor_index = static_cast<int>(event.display);
  if (event.event == SDL_DISPLAYEVENT_CONNECTED) {
    if (monitor_index <= picture_monitor) ++picture_monitor;
    NoteMonitorAdded(monitor_index, picture_monitor);
  } else if (event.event == SDL_DISPLAYEVENT_DISCONNECTED) {
    NoteMonitorRemoved(monitor_index);
    if (monitor_index == picture_monitor) return true;
    if (monitor_index < picture_monitor) --picture_monitor;
  }
  return false;
}

void MonitorWindows::NoteMonitorAdded(int monitor_index, int picture_monitor) {
  for (BlackWindow& black : windows_) {
    if (black.monitor_index >= monitor_index) ++black.monitor_index;
  }
  for (int& waiting : unsettled_) {
    if (waiting >= monitor_index) ++waiting;
  }
  if (monitor_index != picture_monitor) unsettled_.push_back(monitor_index);
  OpenSettled();
}

void MonitorWindows::NoteMonitorRemoved(int monitor_index) {
  unsettled_.erase(std::remove(unsettled_.begin(), unsettled_.end(), monitor_index), unsettled_.end());
  for (int& waiting : unsettled_) {
    if (waiting > monitor_index) --waiting;
  }
  for (auto black = windows_.begin(); black != windows_.end();) {
    if (black->monitor_index == monitor_index) {
      Close(*black);
      black = windows_.erase(black);
      continue;
    }
    if (black->monitor_index > monitor_index) --black->monitor_index;
    ++black;
  }
}

bool MonitorWindows::Holds(Uint32 window_id) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [window_id](const BlackWindow& black) { return SDL_GetWindowID(black.window) == window_id; });
}

void MonitorWindows::NoteWindowChange(Uint32 window_id, WindowChange change) {
  for (BlackWindow& black : windows_) {
    if (SDL_GetWindowID(black.window) == window_id) black.canvas->NoteWindowChange(change);
  }
}

void MonitorWindows::ShowOwed() {
  for (BlackWindow& black : windows_) {
    if (black.canvas->FrameOwed()) black.canvas->ShowBlack();
  }
}

void MonitorWindows::Abandon() {
  for (BlackWindow& black : windows_) static_cast<void>(black.canvas.release());
  windows_.clear();
}

}  // namespace platform
