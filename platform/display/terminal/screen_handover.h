// The byte sequences that take the terminal's screen for graphics and give the
// terminal back, built here once for the display's own switches, for its last
// words at the end and for the restore bytes a stop or a crash writes.
#pragma once

#include <string>

#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminal_size.h"
#include "platform/video_state.h"

namespace platform {

// Where the cursor is left for whatever runs after the program, 0-based.
struct HandBackPlace {
  int row = 0;
  int column = 0;
  // The place is the row below the terminal's last: a line feed on the last row scrolls the page up to make it.
  bool scroll_up = false;
  // The cursor stays where leaving the alternate screen puts it, where it was found (row and column unused).
  bool where_found = false;
  bool operator==(const HandBackPlace& other) const {
    return row == other.row && column == other.column && scroll_up == other.scroll_up &&
           where_found == other.where_found;
  }
  bool operator!=(const HandBackPlace& other) const { return !(*this == other); }
};

// The cursor's place after `video`'s text page on a terminal of `size`: where the page left it when that is at the
// start of a row below everything the page shows (as after the farewell), else column 1 of the row below the last
// row that shows a character, so that a shell's prompt starts on a clean line.
HandBackPlace HandBackPlaceFor(const VideoState& video, TerminalSize size);

// Sets the keyboard modes the program runs in: ESC for Meta and Alt, where the terminal had them off.
void AppendKeyboardModes(std::string& out, const TerminalCapabilities& capabilities);
// Takes the alternate screen for the picture and hides the cursor.
void AppendEnterGraphics(std::string& out);
// Leaves the alternate screen in plain colours; the terminal brings back the main screen as it was.
void AppendLeaveGraphics(std::string& out);
// Ends an update left open (where the terminal knows them) and, when `graphics_open`, leaves graphics: what comes
// before the last text page.
void AppendEndOfPicture(std::string& out, bool graphics_open, const TerminalCapabilities& capabilities);
// Plain colours, input modes off, the keyboard modes as found, the cursor shown at `place`: the terminal as found.
void AppendGiveBack(std::string& out, const HandBackPlace& place, const TerminalCapabilities& capabilities);
// Everything a stop or a crash writes to give the terminal back, made ahead so that a signal handler only writes it.
std::string RestoreBytes(bool graphics_open, const HandBackPlace& place, const TerminalCapabilities& capabilities);

}  // namespace platform
