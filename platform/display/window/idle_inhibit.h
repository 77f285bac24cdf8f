// Holding off the desktop's screen saver and power saving while a show runs,
// and letting the desktop idle again when it ends. SDL 2 cannot be left to do
// it alone: it holds idle off from its start unless told not to, on Wayland
// the idle inhibitor it makes stays once made (there the program makes and
// destroys its own), and on X11 it leaves its screen-saver suspension.
#pragma once

#include <SDL.h>

struct wl_surface;
struct zwp_idle_inhibitor_v1;

namespace platform {

class WaylandConnection;

// Before SDL video starts: SDL must not hold off the desktop's idle by itself; with `whatever_the_environment` (a
// screen saver's display) not even when the environment asks it to.
void LetDesktopIdleFromTheStart(bool whatever_the_environment);

class IdleInhibit {
 public:
  // Holds idle off through `window`; `wayland` is its Wayland connection, or nullptr.
  IdleInhibit(SDL_Window* window, WaylandConnection* wayland);
  ~IdleInhibit() { Release(); }
  IdleInhibit(const IdleInhibit&) = delete;
  IdleInhibit& operator=(const IdleInhibit&) = delete;

  // Keeps the desktop from idling (screen saver, blanking, power saving) until Release.
  void HoldOff();
  // Lets the desktop idle again.
  void Release();
  // Forgets the desktop without a word to it, for a connection that is gone.
  void Abandon();
  // True while idle is held off.
  bool HeldOff() const { return held_off_; }

 private:
  SDL_Window* window_;
  WaylandConnection* wayland_ = nullptr;  // set when the compositor speaks the idle-inhibit protocol
  wl_surface* surface_ = nullptr;
  zwp_idle_inhibitor_v1* inhibitor_ = nullptr;
  bool held_off_ = false;
};

}  // namespace platform
