// A private X server (Xvfb) for one test on a display number it picks
// itself, with one or more screens, each read back with xwd.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/screenshot.h"

namespace testing_support {

class XServer {
 public:
  // Starts Xvfb with one 24-bit screen of each size, :N.0 first; Running() tells whether it came up.
  explicit XServer(const std::vector<ScreenSize>& screens = {{1280, 1024}});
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
  // Kills the server at once, as a crashed or closed desktop would go.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace testing_support
