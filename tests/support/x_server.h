// A private X server (Xvfb) for one test on a display number it picks
// itself, with one or more screens, each read back with xwd, and the
// xdotool calls the tests drive its windows with.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_processes.h"
#include "tests/support/screenshot.h"

namespace testing_support {

class XServer {
 public:
  // Starts Xvfb with one screen of each size, `depth_bits` deep (24 unless told), :N.0 first; Running() tells whether
  // it came up.
  explicit XServer(const std::vector<ScreenSize>& screens = {{1280, 1024}}, int depth_bits = 24);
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
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace testing_support
