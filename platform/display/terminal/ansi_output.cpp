// ANSI, DEC and xterm sequences in their shortest common forms.
#include "platform/display/terminal/ansi_output.h"

namespace platform {

void AnsiOutput::AppendNumber(int number) { out_.append(std::to_string(number)); }

// The terminal counts from 1, so MoveTo(0, 9) appends ESC [1;10H. MoveToLength has to stay in step
// with this format.
void AnsiOutput::MoveTo(int row, int column) {
  out_.append("\x1b[");
  AppendNumber(row + 1);
  out_.push_back(';');
  AppendNumber(column + 1);
  out_.push_back('H');
}

void AnsiOutput::CursorForward(int columns) {
  out_.append("\x1b[");
  // A missing parameter means 1 to the terminal, which saves a byte. A 0 would move by one as
  // well, hence the minimum of 1.
  if (columns != 1) AppendNumber(columns);
  out_.push_back('C');
}

// Appends bare SGR parameters; SetStyle supplies the introducer, the separators and the final 'm'.
void AnsiOutput::AppendColour(const TerminalColour& colour, bool background) {
  switch (colour.kind) {
    case TerminalColour::Kind::kAnsi:
      // Colours 0-7 and their bright forms 8-15 have separate code ranges: index 12 as a
      // background gives 100 + 4 = 104.
      if (colour.index < 8) {
        AppendNumber((background ? 40 : 30) + colour.index);
      } else {
        AppendNumber((background ? 100 : 90) + (colour.index - 8));
      }
      break;
    case TerminalColour::Kind::kIndexed:
      out_.append(background ? "48;5;" : "38;5;");
      AppendNumber(colour.index);
      break;
    case TerminalColour::Kind::kRgb:
      out_.append(background ? "48;2;" : "38;2;");
      AppendNumber(colour.red);
      out_.push_back(';');
      AppendNumber(colour.green);
      out_.push_back(';');
      AppendNumber(colour.blue);
      break;
  }
}

void AnsiOutput::SetStyle(const CellStyle& style) {
  if (style_known_ && style == style_) return;
  out_.append("\x1b[");
  if (!style_known_ || (style_.blink && !style.blink)) {
    // Starting from a reset is shorter than undoing blink and safer than trusting the state.
    out_.append("0;");
    if (style.blink) out_.append("5;");
    // The reset drops both colours too, so both are sent in full even when only blink changed.
    AppendColour(style.foreground, false);
    out_.push_back(';');
    AppendColour(style.background, true);
  } else {
    // Equal styles returned above and blink going off took the other branch, so at least one
    // parameter follows. That matters because an empty ESC [m would act as a reset.
    bool first = true;
    auto separate = [&] {
      if (!first) out_.push_back(';');
      first = false;
    };
    if (style.blink && !style_.blink) {
      separate();
      out_.push_back('5');
    }
    if (style.foreground != style_.foreground) {
      separate();
      AppendColour(style.foreground, false);
    }
    if (style.background != style_.background) {
      separate();
      AppendColour(style.background, true);
    }
  }
  out_.push_back('m');
  style_ = style;
  style_known_ = true;
}

void AnsiOutput::SetBackground(const TerminalColour& colour) {
  // There is no foreground or blink to keep yet, so the defaults of CellStyle go out with the new
  // background.
  if (!style_known_) {
    CellStyle style;
    style.background = colour;
    SetStyle(style);
    return;
  }
  CellStyle style = style_;
  style.background = colour;
  SetStyle(style);
}

void AnsiOutput::ResetAttributes() {
  out_.append("\x1b[0m");
  // The terminal's own default colours have no TerminalColour kind, so the style counts as unknown
  // and the next SetStyle sends everything.
  style_known_ = false;
}

void AnsiOutput::EraseScreen() { out_.append("\x1b[2J"); }
void AnsiOutput::ShowCursor() { out_.append("\x1b[?25h"); }
void AnsiOutput::HideCursor() { out_.append("\x1b[?25l"); }
void AnsiOutput::BeginSynchronizedUpdate() { out_.append("\x1b[?2026h"); }
void AnsiOutput::EndSynchronizedUpdate() { out_.append("\x1b[?2026l"); }
void AnsiOutput::EnterAlternateScreen() { out_.append("\x1b[?1049h"); }
void AnsiOutput::LeaveAlternateScreen() { out_.append("\x1b[?1049l"); }

void AnsiOutput::ResetInputModes() {
  // Cursor keys and keypad back to normal; mouse reports (and their UTF-8, SGR and urxvt forms), focus and
  // bracketed-paste reports off.
  out_.append("\x1b[?1l\x1b>\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1004l\x1b[?2004l");
}

namespace {

// Expects a number that is not negative, as a minus sign is not counted; 0 has one digit.
int DigitCount(int number) {
  int digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// The 4 stands for ESC, '[', ';' and 'H': row 9, column 79 gives ESC [10;80H, 8 bytes.
int AnsiOutput::MoveToLength(int row, int column) { return 4 + DigitCount(row + 1) + DigitCount(column + 1); }

int AnsiOutput::CursorForwardLength(int columns) { return columns == 1 ? 3 : 3 + DigitCount(columns); }

}  // namespace platform
