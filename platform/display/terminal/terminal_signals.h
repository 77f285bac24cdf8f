// The signals that concern the terminal alone, on top of the termination
// signals every display catches: window size changes, stop and continue,
// and crashes and every other signal whose default ends the process. Handlers
// only set flags, wake the display, or put the terminal back with
// async-signal-safe calls.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform {

// Installs the handlers for the terminal open on `tty_fd`, found with `found_settings`; signals ignored at start stay
// ignored. Refused while installed for another terminal.
void InstallTerminalSignalHandlers(int tty_fd, const termios& found_settings);
// Puts back every disposition found by InstallTerminalSignalHandlers.
void RestoreFoundSignalHandlers();
// Sets the bytes a stop or a crash writes to give the terminal back (at most 255 bytes kept).
void SetEmergencyRestoreBytes(std::string_view bytes);
// True once after each change of the window size.
bool TakeWindowSizeChange();
// True once after the program was stopped and continued.
bool TakeContinuedAfterStop();

}  // namespace platform
