// Opens the controlling terminal for the program's display.
#include "platform/display/terminal/open_terminal_display.h"

#include "platform/display/terminal/terminal_display.h"

namespace platform {

std::unique_ptr<Display> OpenTerminalDisplay() { return TerminalDisplay::Open(); }

}  // namespace platform
