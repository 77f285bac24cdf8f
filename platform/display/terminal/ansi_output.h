// The one place that knows the terminal's escape sequences: cursor moves,
// colours, screen switches and modes, appended to a byte string that is
// written to the terminal later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A colour as the terminal is told it: an ANSI number (0-15), an xterm 256-colour index, or 24-bit.
struct TerminalColour {
  enum class Kind : uint8_t { kAnsi, kIndexed, kRgb };
  Kind kind = Kind::kAnsi;
  uint8_t index = 0;  // ANSI number or palette index
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const TerminalColour& other) const {
    return kind == other.kind && index == other.index && red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const TerminalColour& other) const { return !(*this == other); }
};

// The graphic rendition of the characters written next.
struct CellStyle {
  TerminalColour foreground;
  TerminalColour background;
  bool blink = false;
  bool operator==(const CellStyle& other) const {
    return foreground == other.foreground && background == other.background && blink == other.blink;
  }
  bool operator!=(const CellStyle& other) const { return !(*this == other); }
};

// Appends escape sequences and text to `out`, remembering the style in force
// so that a style is only sent when it changes.
class AnsiOutput {
 public:
  explicit AnsiOutput(std::string& out) : out_(out) {}

  // Moves the cursor to a 0-based row and column.
  void MoveTo(int row, int column);
  // Moves the cursor `columns` (at least 1) to the right on its row.
  void CursorForward(int columns);
  // Makes `style` the style in force, sending only what differs from the last one sent.
  void SetStyle(const CellStyle& style);
  // Makes only the background `colour`, keeping foreground and blink as sent before.
  void SetBackground(const TerminalColour& colour);
  // Sends SGR 0 and forgets the style in force.
  void ResetAttributes();
  // Appends bytes that are shown as they are.
  void Text(std::string_view text) { out_.append(text); }
  // Erases the whole screen in the background in force.
  void EraseScreen();
  void ShowCursor();
  void HideCursor();
  void BeginSynchronizedUpdate();
  void EndSynchronizedUpdate();
  void EnterAlternateScreen();
  void LeaveAlternateScreen();
  // Switches off the keypad, cursor-key, mouse, focus and paste modes, at the start and at the end.
  void ResetInputModes();

  // The style in force, or nullptr when not known (before the first SetStyle and after ResetAttributes).
  const CellStyle* StyleInForce() const { return style_known_ ? &style_ : nullptr; }
  // The bytes MoveTo(row, column) appends.
  static int MoveToLength(int row, int column);
  // The bytes CursorForward(columns) appends.
  static int CursorForwardLength(int columns);

 private:
  void AppendColour(const TerminalColour& colour, bool background);
  void AppendNumber(int number);

  std::string& out_;
  CellStyle style_;
  bool style_known_ = false;
};

}  // namespace platform
