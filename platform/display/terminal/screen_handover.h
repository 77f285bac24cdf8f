// The byte sequences that take the terminal's screen for graphics and give the
// terminal back, built here once for the display's own switches, for its last
// words at the end and for the restore bytes a stop or a crash writes.
#pragma once

#include <string>

namespace platform {

// Takes the alternate screen for the picture and hides the cursor.
void AppendEnterGraphics(std::string& out);
// Leaves the alternate screen in plain colours; the terminal brings back the main screen as it was.
void AppendLeaveGraphics(std::string& out);
// Ends an update left open and, when `graphics_open`, leaves graphics: what comes before the last text page.
void AppendEndOfPicture(std::string& out, bool graphics_open);
// Plain colours, input modes off, the cursor shown at the 0-based `cursor_row`, `cursor_column`: the terminal as found.
void AppendGiveBack(std::string& out, int cursor_row, int cursor_column);
// Everything a stop or a crash writes to give the terminal back, made ahead so that a signal handler only writes it.
std::string RestoreBytes(bool graphics_open, int cursor_row, int cursor_column);

}  // namespace platform
