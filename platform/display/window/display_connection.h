// The window's connection to the desktop display: the descriptor to wait on,
// and what happens when the display goes away under the program.
#pragma once

#include <SDL.h>

namespace platform {

// The X connection's descriptor for `window`, or -1 when the window is not on X11 (SDL then does the waiting).
int DisplayConnectionFd(SDL_Window* window);
// Makes a lost X connection end the program through the normal program end instead of Xlib's exit.
void EndProgramWhenDisplayIsLost();
// Writes the one line about the lost display on standard error, once, and remembers it.
void ReportDisplayLost();
// True once the display connection was lost: nothing may talk to it any more.
bool DisplayLost();

}  // namespace platform
