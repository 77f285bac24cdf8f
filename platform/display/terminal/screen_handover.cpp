// Entering and leaving graphics and giving the terminal back, in the order the
// terminal needs: the alternate screen is left before the colours are reset,
// because leaving brings back the colours saved on entering it.
#include "platform/display/terminal/screen_handover.h"

#include "platform/display/terminal/ansi_output.h"

namespace platform {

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

void AppendEndOfPicture(std::string& out, bool graphics_open) {
  AnsiOutput output(out);
  output.EndSynchronizedUpdate();
  if (graphics_open) AppendLeaveGraphics(out);
}

void AppendGiveBack(std::string& out, int cursor_row, int cursor_column) {
  AnsiOutput output(out);
  output.ResetAttributes();
  output.ResetInputModes();
  output.MoveTo(cursor_row, cursor_column);
  output.ShowCursor();
}

std::string RestoreBytes(bool graphics_open, int cursor_row, int cursor_column) {
  std::string bytes = "\x18";  // cancels a sequence the terminal may be in the middle of
  AppendEndOfPicture(bytes, graphics_open);
  AppendGiveBack(bytes, cursor_row, cursor_column);
  return bytes;
}

}  // namespace platform
