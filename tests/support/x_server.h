// A private X server for one test on a display number it picks itself: Xvfb
// with one or more screens, or Xorg with the dummy video driver, whose RandR
// outputs are monitors side by side on one screen; each screen read back with
// xwd, and the xdotool calls the tests drive its windows with.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_processes.h"
#include "tests/support/screenshot.h"

namespace testing_support {

// Monitors of one X screen, from left to right, top edges aligned: RandR outputs, as a graphics card's.
struct SideBySideMonitors {
  std::vector<ScreenSize> monitors;
};

class XServer {
 public:
  // Starts Xvfb with one screen of each size, `depth_bits` deep (24 unless told), :N.0 first; Running() tells whether
  // it came up.
  explicit XServer(const std::vector<ScreenSize>& screens = {{1280, 1024}}, int depth_bits = 24);
  // Starts Xorg with the dummy video driver and one 24-bit screen whose outputs DUMMY0, DUMMY1, ... are
  // `desk.monitors` side by side (xrandr --addmode, --right-of); Running() tells whether it came up so.
  explicit XServer(const SideBySideMonitors& desk);
  // Stops the server.
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // ":N", for DISPLAY.
  const std::string& DisplayName() const { return display_name_; }
  // Takes a screenshot of the root window of `screen`; empty when it failed.
  Screenshot TakeScreenshot(int screen = 0) const;
  // Takes screenshots of `screen` until `condition` holds or `timeout_ms` passed; returns the one that held.
  std::optional<Screenshot> WaitForScreen(int screen, const std::function<bool(const Screenshot&)>& condition,
                                          int timeout_ms = 8000) const;
  // Runs an X client such as xdotool to its end on screen 0 with standard output captured.
  ToolResult RunTool(const std::vector<std::string>& arguments, int time_limit_ms = 10000) const;
  // The first visible window whose name matches `name_pattern` (a regular expression), waiting up to
  // `timeout_ms`; 0 if none.
  unsigned long FindWindow(const std::string& name_pattern, int timeout_ms = 10000) const;
  // Gives `window` the keyboard focus and waits until it has it.
  void Focus(unsigned long window) const;
  // Types xdotool key names separated by spaces (e.g. "1", "alt+n Escape") into the focused window.
  void Key(const std::string& key_names) const;
  // The window's place and size on the screen; an empty box when it is gone.
  Box WindowBox(unsigned long window) const;
  // Kills the server at once, as a crashed or closed desktop would go.
  void Kill();

 private:
  // Starts `launch`, a server told to write its display number to the inherited descriptor (-displayfd N, which
  // `fd_placeholder` in its arguments stands for), and takes the number.
  void StartServer(Launch launch, const std::string& fd_placeholder);
  // Runs xrandr with `arguments`; true when it succeeded.
  bool Xrandr(const std::vector<std::string>& arguments) const;

  pid_t pid_ = -1;
  std::string display_name_;
  std::string folder_;  // Xorg's configuration and log; empty for Xvfb
};

}  // namespace testing_support
