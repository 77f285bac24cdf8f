// Entering and leaving graphics and giving the terminal back, in the order the
// terminal needs: the alternate screen is left before the colours are reset,
// because leaving brings back the colours saved on entering it.
#include "platform/display/terminal/screen_handover.h"

#include <algorithm>

#include "platform/display/terminal/ansi_output.h"

namespace platform {
namespace {

// Code page 437's blanks: the space, NUL and the non-breaking space.
bool IsBlank(uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }

}  // namespace

HandBackPlace HandBackPlaceFor(const VideoState& video, TerminalSize size) {
  const int visible_rows = std::min(std::max(size.rows, 1), kTextRows);
  const int visible_columns = std::min(std::max(size.columns, 1), kTextColumns);
  int last_shown_row = -1;
  for (int row = 0; row < visible_rows; ++row) {
    for (int column = 0; column < visible_columns; ++column) {
      if (!IsBlank(video.CellAt(column, row).character)) {
        last_shown_row = row;
        break;
      }
    }
  }
  const int cursor_row = std::min(video.cursor_row, std::max(size.rows - 1, 0));
  const int cursor_column = std::min(video.cursor_column, std::max(size.columns - 1, 0));
  if (cursor_column == 0 && cursor_row > last_shown_row) return HandBackPlace{cursor_row, 0, false};
  const int below = last_shown_row + 1;
  if (below < std::max(size.rows, 1)) return HandBackPlace{below, 0, false};
  return HandBackPlace{std::max(size.rows - 1, 0), 0, true};
}

void AppendKeyboardModes(std::string& out, const TerminalCapabilities& capabilities) {
  AnsiOutput output(out);
  if (capabilities.set_meta_sends_escape) output.SetPrivateMode(kMetaSendsEscapeMode, true);
  if (capabilities.set_alt_sends_escape) output.SetPrivateMode(kAltSendsEscapeMode, true);
}

void AppendEnterGraphics(std::string& out) {
  AnsiOutput output(out);
  output.EnterAlternateScreen();
  output.HideCursor();
}

void AppendLeaveGraphics(std::string& out) {
  AnsiOutput output(out);
  output.ResetAttributes();
  output.LeaveAlternateScreen();
}

void AppendEndOfPicture(std::string& out, bool graphics_open, const TerminalCapabilities& capabilities) {
  AnsiOutput output(out);
  if (capabilities.synchronized_output) output.EndSynchronizedUpdate();
  if (graphics_open) AppendLeaveGraphics(out);
}

void AppendGiveBack(std::string& out, const HandBackPlace& place, const TerminalCapabilities& capabilities) {
  AnsiOutput output(out);
  output.ResetAttributes();
  output.ResetInputModes();
  if (capabilities.set_meta_sends_escape) output.SetPrivateMode(kMetaSendsEscapeMode, false);
  if (capabilities.set_alt_sends_escape) output.SetPrivateMode(kAltSendsEscapeMode, false);
  if (!place.where_found) {
    output.MoveTo(place.row, place.column);
    // Output processing is off until the settings are put back: the line feed moves down without a carriage return.
    if (place.scroll_up) out.push_back('\n');
  }
  output.ShowCursor();
}

std::string RestoreBytes(bool graphics_open, const HandBackPlace& place, const TerminalCapabilities& capabilities) {
  std::string bytes = "\x18";  // cancels a sequence the terminal may be in the middle of
  AppendEndOfPicture(bytes, graphics_open, capabilities);
  AppendGiveBack(bytes, place, capabilities);
  return bytes;
}

}  // namespace platform
