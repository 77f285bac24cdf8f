// An X window that a test makes on its private server for the saver to draw
// into, as a settings program's preview pane would be: placed, filled with a
// background colour, resized and destroyed at the test's word. Also the X
// server's own screen saver, which the saver must leave alone. Xlib stays in
// the .cpp: its macros (None, Status) clash with GoogleTest's names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/screenshot.h"

struct _XDisplay;  // Xlib's Display

namespace saver_e2e {

class TestWindow {
 public:
  // Makes and maps a window of `area` on the default screen of `display_name`, filled with `background` (0xRRGGBB).
  TestWindow(const std::string& display_name, const testing_support::Box& area, uint32_t background);
  // Destroys the window if it still exists, and closes the connection.
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  bool Made() const { return window_ != 0; }
  unsigned long Id() const { return window_; }
  // The id as the saver's options take it, in 0x hex.
  std::string IdText() const;
  const testing_support::Box& Area() const { return area_; }
  void Resize(int width, int height);
  // True while the window exists and is mapped (a saver must leave it so when it ends).
  bool Mapped() const;
  void Destroy();

 private:
  _XDisplay* connection_ = nullptr;
  unsigned long window_ = 0;
  testing_support::Box area_;
};

// Where the X window `window` lies on its screen of `display_name`, or nothing when it is not there.
std::optional<testing_support::Box> PlaceOfWindow(const std::string& display_name, unsigned long window);

// Sets the X server's own screen saver to come on after `timeout_s` seconds without input.
void SetServerScreenSaverTimeout(const std::string& display_name, int timeout_s);
// True while the X server's own screen saver is on.
bool ServerScreenSaverOn(const std::string& display_name);

}  // namespace saver_e2e
