// The screen saver in the terminal it was started from (--terminal): the
// show's picture at once, on the alternate screen, until any key; the
// terminal given back as found.
#pragma once

#include <memory>
#include <string>

#include "platform/display/display.h"
#include "show/mode_table.h"

// The terminal saver's display and the mode it shows.
struct TerminalSaverOpening {
  std::unique_ptr<platform::Display> display;  // nullptr when the terminal cannot show the show
  const ModeChoice* mode = nullptr;
  int exit_code = 0;    // without a display
  std::string failure;  // without a display: why, one line without the program's name
};

// Opens the controlling terminal for the show of `mode` (nullptr: the largest mode that loses at most half its rows
// there); a terminal with fewer than 256 colours is given back untouched.
TerminalSaverOpening OpenTerminalSaver(const ModeChoice* mode);
