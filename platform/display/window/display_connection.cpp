// Xlib ends the process when its connection breaks; this handler ends the
// program instead, with one line on standard error and its own exit code.
#include "platform/display/window/display_connection.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <csignal>

#include "platform/display/window/open_window_display.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// Set from Xlib's fatal-error callback, so read without any lock.
volatile sig_atomic_t display_lost = 0;

int OnLostConnection(::Display* /*connection*/) {
  ReportDisplayLost();
  EndProgram(kDisplayLostExitCode);
}

}  // namespace

int DisplayConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void EndProgramWhenDisplayIsLost() { XSetIOErrorHandler(OnLostConnection); }

void ReportDisplayLost() {
  if (display_lost) return;
  display_lost = 1;
  static const char kLine[] = "dazzle-beads: lost the connection to the desktop display\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

bool DisplayLost() { return display_lost != 0; }

}  // namespace platform
