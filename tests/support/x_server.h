// A private X server (Xvfb) for one test and the X tools tests drive it
// with: xdotool for windows and keys, xwd for screenshots read back pixel by
// pixel. Shared by the window display's and the terminal emulators' tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A screenshot as 0xRRGGBB pixels.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XServer {
 public:
  // Starts Xvfb with one screen of `screen` (width x height x depth) on a display number it picks itself.
  explicit XServer(const std::string& screen = "1280x1024x24");
  // Stops the server.
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // The display name, e.g. ":3".
  const std::string& DisplayName() const { return display_name_; }
  // Runs a shell command with DISPLAY set to this server; returns its standard output (standard error is dropped).
  std::string RunTool(const std::string& command) const;
  // The first visible window whose name matches `name_pattern` (a regular expression), waiting up to 10 s; 0 if none.
  unsigned long FindWindow(const std::string& name_pattern) const;
  // Gives `window` the keyboard focus.
  void Focus(unsigned long window) const;
  // Types xdotool key names (e.g. "1", "alt+n", "Escape") into the focused window.
  void Key(const std::string& key_names) const;
  // The window's place and size on the screen; an empty box when it is gone.
  Box WindowBox(unsigned long window) const;
  // Takes a screenshot of the whole screen; empty when it failed.
  Screenshot TakeScreenshot() const;
  // Takes screenshots until `condition` holds or `timeout_ms` passed; returns the one that held.
  std::optional<Screenshot> WaitForScreen(const std::function<bool(const Screenshot&)>& condition,
                                          int timeout_ms = 8000) const;
  // Kills the server at once, as a crash would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

// An XWD file (ZPixmap, 24 or 32 bits a pixel) as RGB pixels; empty when it is not one.
Screenshot ParseXwd(const std::string& data);
// The bounding box of every pixel of `colour`, or an empty box.
Box BoundingBoxOf(const Screenshot& shot, uint32_t colour);
// How many pixels of `colour` lie inside `box`.
int CountInside(const Screenshot& shot, const Box& box, uint32_t colour);
// Saves `shot` as a PNG file with ImageMagick, to look at; false when that failed.
bool SaveAsPng(const Screenshot& shot, const std::string& path);

}  // namespace testing_support
