// The window's connection to the desktop display: the descriptor to wait on,
// and what happens when the display goes away under the program.
#pragma once

#include <SDL.h>

namespace platform {

// The X connection's descriptor for `window`, from now on watched: when it breaks, DisplayLost() turns true and the
// display's wait is woken instead of Xlib ending the process. -1 when the window is not on X11 (SDL then waits).
int WatchDisplayConnection(SDL_Window* window);
// Writes the one line about the lost display on standard error, once, remembers it and wakes the display's wait.
void ReportDisplayLost();
// The program is ending anyway (its last screen shown, then closed): a display lost from now on is remembered and
// wakes the wait as before, but ReportDisplayLost writes no line, for nothing was cut short.
void NoteProgramEnding();
// True once the display connection was lost: nothing may talk to it any more.
bool DisplayLost();

}  // namespace platform
