// A screen saver for the xscreensaver harness's own tests: it fills the
// window xscreensaver gives it in $XSCREENSAVER_WINDOW with one colour
// (RRGGBB, its only argument) until it is ended.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* window_text = std::getenv("XSCREENSAVER_WINDOW");
  if (window_text == nullptr) {
    std::fprintf(stderr, "fill-window-saver: no XSCREENSAVER_WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "fill-window-saver: cannot open the display\n");
    return 3;
  }
  const Window window = std::strtoul(window_text, nullptr, 0);
  // Xvfb's default visual is 24-bit TrueColor, where a pixel value is 0xRRGGBB.
  const unsigned long colour = argc > 1 ? std::strtoul(argv[1], nullptr, 16) : 0x00aa55;
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  GC context = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, context, colour);
  for (;;) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 4;
    XFillRectangle(display, window, context, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XFlush(display);
    XEvent event;
    XNextEvent(display, &event);
  }
}
