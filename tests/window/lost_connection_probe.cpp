// A small program on the real window display whose connection to the X
// server breaks at moments the show cannot be brought to from outside:
// before the platform has started, and under a wait for a key.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/socket.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/display/window/open_window_display.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {

// The X connection of the window the display opened.
::Display* WindowConnection() {
  for (Uint32 window_id = 1; window_id < 16; ++window_id) {
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
      return info.info.x11.display;
    }
  }
  return nullptr;
}

// Cuts the connection under Xlib, as a server that went away would: the next read finds its end.
void BreakConnection(::Display* connection) { shutdown(ConnectionNumber(connection), SHUT_RDWR); }

}  // namespace

int main(int argument_count, char** arguments) {
  const std::string_view moment = argument_count == 2 ? arguments[1] : "";
  if (moment != "before-start" && moment != "under-a-wait") {
    std::fprintf(stderr, "usage: window-lost-connection-probe before-start|under-a-wait\n");
    return 2;
  }
  std::unique_ptr<platform::Display> display = platform::OpenWindowDisplay();
  ::Display* connection = display ? WindowConnection() : nullptr;
  if (connection == nullptr) {
    std::fprintf(stderr, "window-lost-connection-probe: no window on X\n");
    return 2;
  }
  if (moment == "before-start") {
    BreakConnection(connection);
    XSync(connection, False);  // Xlib finds the connection broken here, while there is no machine yet
  }
  static platform::Machine machine(*display);
  platform::StartPlatform(machine);
  if (moment == "under-a-wait") BreakConnection(connection);  // found by the wait's own calls into Xlib
  platform::KeyQueue keys;
  const platform::EndRequest end = machine.display.WaitForKey(machine.video, keys);
  std::printf("end request: requested=%d exit_code=%d signal=%d\n", end.requested, end.exit_code, end.signal_number);
  platform::HonourEndRequest(end);
  EndProgram(3);  // the wait returned without an end: the loss went unnoticed
}
