// TestWindow over Xlib. Without a window manager a window stays where and as
// large as it is made, and every request is synced so the saver sees it.
#include "tests/saver/program/test_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>

namespace saver_e2e {

// If the display cannot be opened, window_ stays 0: Made() is false, and the None checks in the
// other methods keep them from using the null connection.
TestWindow::TestWindow(const std::string& display_name, const testing_support::Box& area, uint32_t background)
    : area_(area) {
  connection_ = XOpenDisplay(display_name.c_str());
  if (connection_ == nullptr) return;
  // Xvfb's 24-bit TrueColor visual takes 0xRRGGBB as the pixel value.
  window_ =
      XCreateSimpleWindow(connection_, DefaultRootWindow(connection_), area.x, area.y,
                          static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), 0, 0, background);
  XMapWindow(connection_, window_);
  XSync(connection_, False);
}

TestWindow::~TestWindow() {
  if (connection_ == nullptr) return;
  Destroy();
  XCloseDisplay(connection_);
}

std::string TestWindow::IdText() const {
  // The prefix, up to 16 hex digits of a 64-bit id and the terminator need 19 bytes.
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", window_);
  return text;
}

void TestWindow::Resize(int width, int height) {
  if (window_ == None) return;
  XResizeWindow(connection_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(connection_, False);
  // Area() reports the size asked for; it is not read back from the server.
  area_.width = width;
  area_.height = height;
}

// Asks the server each time. IsViewable also needs the window's ancestors to be mapped, not just
// the window itself.
bool TestWindow::Mapped() const {
  XWindowAttributes attributes{};
  return window_ != None && XGetWindowAttributes(connection_, window_, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

void TestWindow::Destroy() {
  if (window_ == None) return;
  XDestroyWindow(connection_, window_);
  XSync(connection_, False);
  // Clearing the id makes a second call do nothing, such as the destructor's after a test has
  // destroyed the window itself.
  window_ = None;
}

std::optional<testing_support::Box> PlaceOfWindow(const std::string& display_name, unsigned long window) {
  ::Display* connection = XOpenDisplay(display_name.c_str());
  if (connection == nullptr) return std::nullopt;
  XWindowAttributes attributes{};
  std::optional<testing_support::Box> place;
  int x = 0;
  int y = 0;
  Window child = None;
  // The attributes' own x and y are relative to the parent, so the window's corner is translated
  // to the root instead: without borders, a window at 10,20 in a parent at 1024,0 gives 1034,20.
  // If either call fails, place stays empty and the connection is still closed.
  if (XGetWindowAttributes(connection, window, &attributes) != 0 &&
      XTranslateCoordinates(connection, window, attributes.root, 0, 0, &x, &y, &child)) {
    place = testing_support::Box{x, y, attributes.width, attributes.height};
  }
  XCloseDisplay(connection);
  return place;
}

void SetServerScreenSaverTimeout(const std::string& display_name, int timeout_s) {
  ::Display* connection = XOpenDisplay(display_name.c_str());
  if (connection == nullptr) return;
  XSetScreenSaver(connection, timeout_s, 0, PreferBlanking, AllowExposures);
  XSync(connection, False);
  XCloseDisplay(connection);
}

// False also covers a display that cannot be opened and a server without the extension, so it does
// not prove that the server answered.
bool ServerScreenSaverOn(const std::string& display_name) {
  ::Display* connection = XOpenDisplay(display_name.c_str());
  if (connection == nullptr) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  const bool on =
      XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info) != 0 && info->state == ScreenSaverOn;
  XFree(info);
  XCloseDisplay(connection);
  return on;
}

}  // namespace saver_e2e
