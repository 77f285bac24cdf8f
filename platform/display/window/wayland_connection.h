// The window's Wayland connection: the descriptor the display sleeps on, the
// read protocol libwayland asks of a client that polls that descriptor
// itself, and the wait for the compositor to show a new window once.
#pragma once

#include <SDL.h>

#include <memory>

struct wl_display;

namespace platform {

class WaylandConnection {
 public:
  // The connection `window` is on, or nullptr when it is not on Wayland.
  static std::unique_ptr<WaylandConnection> Of(SDL_Window* window);
  explicit WaylandConnection(wl_display* display) : display_(display) {}

  // The descriptor that turns readable when the compositor sends something.
  int Descriptor() const;
  // Sends what is queued and readies a read of the descriptor, after SDL took its events; false when events wait in
  // the queue already and must be taken first (no read is readied then).
  bool PrepareRead();
  // Ends the read PrepareRead readied: reads what came in when `readable`, else gives the read up.
  void FinishRead(bool readable);
  // True once the connection failed: the compositor went away or ended it with a protocol error.
  bool Broken() const;

 private:
  wl_display* display_;
};

// Waits until the compositor has drawn `window` on an output once (its frame callback), for at most `timeout_ms`; by
// then SDL knows the output that holds the window.
void WaitUntilShown(SDL_Window* window, int timeout_ms);

}  // namespace platform
