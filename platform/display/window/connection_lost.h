// The window system's connection lost under the program: one flag for X11 and
// Wayland alike, which every later call into the window system checks first.
#pragma once

namespace platform {

// Writes the one line about the lost connection on standard error, once, remembers it and wakes the display's wait.
void ReportConnectionLost();
// The program is ending anyway (its last screen shown, then closed): a connection lost from now on is remembered and
// wakes the wait as before, but ReportConnectionLost writes no line, for nothing was cut short.
void NoteProgramEnding();
// True once the connection to the window system was lost: nothing may talk to it any more.
bool ConnectionLost();

}  // namespace platform
