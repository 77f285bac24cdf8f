// Looking up and watching the X window that another program made. Xlib's own
// error handler ends the process on the first failed request, and a request
// on a window destroyed a moment ago fails; so errors about the watched
// window only mark it gone, and its DestroyNotify, read by SDL, does the same.
#include "platform/display/window/x11/foreign_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/signal_wake.h"

namespace platform {
namespace {

// An error handler gets no context, so what it needs is here: the window SDL draws into, whether it is gone, and
// the handler that takes every other error.
Window watched_window = None;
bool watched_window_gone = false;
XErrorHandler other_errors_handler = nullptr;

// Once the window is gone, SDL's requests for it also name windows it asked the server about it and never learnt
// (its parent, as it leaves full screen on the way out, is whatever its variable held): those errors are its too.
bool AboutGoneWindow(const XErrorEvent& error) {
  const bool about_it = error.resourceid == watched_window || watched_window_gone;
  return about_it && (error.error_code == BadWindow || error.error_code == BadDrawable);
}

int OnXError(::Display* connection, XErrorEvent* error) {
  if (watched_window != None && AboutGoneWindow(*error)) {
    watched_window_gone = true;
    WakeFromSignalHandler();
    return 0;
  }
  return other_errors_handler != nullptr ? other_errors_handler(connection, error) : 0;
}

// Set only while a lookup runs on its own connection, before SDL has started.
bool lookup_failed = false;
int NoteLookupError(::Display* /*connection*/, XErrorEvent* /*error*/) {
  lookup_failed = true;
  return 0;
}

int SDLCALL NoteDestruction(void* /*unused*/, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 1;
  const XEvent& x_event = event->syswm.msg->msg.x11.event;
  if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == watched_window) {
    watched_window_gone = true;
    WakeFromSignalHandler();
  }
  return 1;
}

int ScreenNumberOf(::Display* connection, Window root) {
  for (int screen = 0; screen < ScreenCount(connection); ++screen) {
    if (RootWindow(connection, screen) == root) return screen;
  }
  return 0;
}

std::string Hex(uint64_t number) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(number));
  return text;
}

ForeignWindowLookup LookUp(uint64_t window_id, bool root_of_default_screen) {
  ForeignWindowLookup lookup;
  ::Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) {
    const char* name = XDisplayName(nullptr);
    lookup.failure = name != nullptr && *name != '\0' ? std::string("cannot open the X display \"") + name + "\""
                                                      : std::string("no X display: DISPLAY is not set");
    return lookup;
  }
  lookup.connection_opened = true;
  if (root_of_default_screen) window_id = DefaultRootWindow(connection);
  lookup.window_id = window_id;
  // Window numbers are 32 bits on the wire; a longer one would name some other window.
  if (window_id == None || window_id > 0xFFFFFFFFu) {
    lookup.failure = "no window " + Hex(window_id) + " on the X display \"" + DisplayString(connection) + "\"";
    XCloseDisplay(connection);
    return lookup;
  }
  lookup_failed = false;
  const XErrorHandler previous = XSetErrorHandler(NoteLookupError);
  XWindowAttributes attributes{};
  const Window window = static_cast<Window>(window_id);
  Window root = None;
  int x = 0;
  int y = 0;
  Window child = None;
  const bool described = XGetWindowAttributes(connection, window, &attributes) != 0;
  XSync(connection, False);
  if (described && !lookup_failed) {
    root = attributes.root;
    XTranslateCoordinates(connection, window, root, 0, 0, &x, &y, &child);
    XSync(connection, False);
  }
  XSetErrorHandler(previous);
  if (!described || lookup_failed) {
    lookup.failure = "no window " + Hex(window_id) + " on the X display \"" + DisplayString(connection) + "\"";
  } else {
    lookup.found = true;
    lookup.place = WindowPlace{ScreenNumberOf(connection, root), x, y, attributes.width, attributes.height};
  }
  XCloseDisplay(connection);
  return lookup;
}

}  // namespace

ForeignWindowLookup LookUpForeignWindow(uint64_t window_id) { return LookUp(window_id, false); }

ForeignWindowLookup LookUpRootWindow() { return LookUp(0, true); }

namespace {

// Watches `window` for its destruction; `select_structure` also asks for its structure and expose events on this
// connection, which SDL asks for only on windows it made.
void Watch(SDL_Window* window, bool select_structure) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  SignalWakeReadFd();  // the wake-up pipe must exist before the window can go
  ::Display* connection = info.info.x11.display;
  watched_window = info.info.x11.window;
  // SDL's own handler, which hands on to Xlib's, takes every other error; a window watched anew keeps it.
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) other_errors_handler = previous;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_DelEventWatch(NoteDestruction, nullptr);
  SDL_AddEventWatch(NoteDestruction, nullptr);
  if (!select_structure) return;
  // This client's mask is its own, whoever else listens.
  XWindowAttributes attributes{};
  const long mask_already =
      XGetWindowAttributes(connection, watched_window, &attributes) != 0 ? attributes.your_event_mask : 0;
  XSelectInput(connection, watched_window, mask_already | StructureNotifyMask | ExposureMask);
  XSync(connection, False);
}

}  // namespace

void WatchForeignWindow(SDL_Window* window) { Watch(window, true); }

void WatchOwnWindow(SDL_Window* window) { Watch(window, false); }

bool ForeignWindowGone() { return watched_window_gone; }

}  // namespace platform
