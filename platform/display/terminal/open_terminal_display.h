// The way the program gets the terminal display.
#pragma once

#include <memory>

#include "platform/display/display.h"

namespace platform {

// The display on the controlling terminal (/dev/tty), or nullptr when the process has none.
std::unique_ptr<Display> OpenTerminalDisplay();
// True when the process has a controlling terminal to open the display on; nothing is sent to it.
bool ControllingTerminalPresent();

}  // namespace platform
