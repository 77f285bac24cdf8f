// The terminal model's interpreter: the subset of xterm the display uses,
// strict enough that a stray or malformed sequence shows up in a test.
#include "tests/terminal/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace terminal_testing {
namespace {

// Splits at semicolons and keeps an omitted number as -1, so callers can tell it from a written 0:
// "12;;5" gives 12, -1, 5. Any character other than a digit or semicolon is passed over without
// ending the number.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  int number = -1;
  for (char character : parameters) {
    if (character >= '0' && character <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (character - '0');
    } else if (character == ';') {
      numbers.push_back(number);
      number = -1;
    }
  }
  // The last number has no semicolon after it. Pushing it here also means the result is never
  // empty, even for empty parameters, which ControlSequence relies on when it takes element 0.
  numbers.push_back(number);
  return numbers;
}

}  // namespace

// Gives the colours of the upper and lower half of a cell, in that order. The upper half block
// paints its top in the foreground, the lower half block its bottom, and the full block both. Any
// other glyph, a letter included, counts as background in both halves.
CellHalves HalvesOf(std::string_view glyph, const platform::TerminalColour& foreground,
                    const platform::TerminalColour& background) {
  if (glyph == "\u2580") return CellHalves{foreground, background};
  if (glyph == "\u2584") return CellHalves{background, foreground};
  if (glyph == "\u2588") return CellHalves{foreground, foreground};
  return CellHalves{background, background};
}

CellHalves ScreenModel::HalvesAt(int column, int row) const {
  const ModelCell& cell = At(column, row);
  return HalvesOf(cell.glyph, cell.foreground, cell.background);
}

// Cells are stored row after row, so a cell's index is row * columns_ + column. Put and LineFeed
// depend on that layout.
ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

// An empty result means the mode was never set or reset, which is different from false, a mode
// explicitly switched off.
std::optional<bool> ScreenModel::PrivateMode(int mode) const {
  const auto found = private_modes_.find(mode);
  if (found == private_modes_.end()) return std::nullopt;
  return found->second;
}

// The swap empties the pending answers, so each one is handed out once, as if read from the
// terminal's input.
std::string ScreenModel::TakeAnswers() {
  std::string answers;
  answers.swap(pending_answers_);
  return answers;
}

// Writes the pen as the parameters of an SGR sequence. The leading 0 stands for a reset, so only
// what differs from the default needs to follow: blink with ANSI foreground 12 becomes "0;5;94m".
std::string ScreenModel::RenditionText(const ModelCell& pen) {
  std::string text = "0";
  if (pen.blink) text += ";5";
  const auto colour = [&](const platform::TerminalColour& colour, int base) {
    using Kind = platform::TerminalColour::Kind;
    switch (colour.kind) {
      case Kind::kAnsi:
        if (colour == platform::TerminalColour{}) return;
        // Indexes 0 to 7 count up from the base, and the bright ones from base + 60: foreground 12
        // is 30 + 60 + 12 - 8 = 94.
        text += ";" + std::to_string(colour.index < 8 ? base + colour.index : base + 60 + colour.index - 8);
        break;
      case Kind::kIndexed:
        // Base + 8 is the extended colour selector, 38 for the foreground and 48 for the
        // background.
        text += ";" + std::to_string(base + 8) + ":5:" + std::to_string(colour.index);
        break;
      case Kind::kRgb:
        // As xterm gives it back: colons, and an empty colour space.
        text += ";" + std::to_string(base + 8) + ":2::" + std::to_string(colour.red) + ":" +
                std::to_string(colour.green) + ":" + std::to_string(colour.blue);
        break;
    }
  };
  colour(pen.foreground, 30);
  colour(pen.background, 40);
  return text + "m";
}

// The body arrives without its introducer and terminator. The full query is recorded before
// anything is decided, so a test can see what was asked even when the model is configured to stay
// silent.
void ScreenModel::DeviceControlString(std::string_view body) {
  queries_.push_back("\x1bP" + std::string(body) + "\x1b\\");
  if (body.substr(0, 2) == "+q") {
    if (!answers_.capabilities) return;
    const std::string name(body.substr(2));
    pending_answers_ += name == "524742" ? "\x1bP1+r524742=38\x1b\\" : "\x1bP0+r\x1b\\";
  } else if (body == "$qm") {
    // The answer describes the pen as it stands now, so it reflects the colours that earlier bytes
    // actually selected.
    if (answers_.rendition) pending_answers_ += "\x1bP1$r" + RenditionText(pen_) + "\x1b\\";
  } else {
    ADD_FAILURE() << "unexpected device control string " << body;
  }
}

void ScreenModel::LineFeed() {
  if (cursor_row_ + 1 < rows_) {
    ++cursor_row_;
  } else {
    // On the last row the cursor stays put and the page moves: the top row is dropped and a
    // default blank row is added at the end, whatever background the pen has. The column is kept
    // in both branches.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<size_t>(columns_ * rows_));
    ++lines_scrolled_;
  }
  pending_wrap_ = false;
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += At(column, row).glyph;
  return text;
}

// A character in the last column leaves the cursor there with the wrap pending. On 80 columns the
// 80th character is stored, while the 81st is dropped and counted as off screen instead of
// wrapping. The count of characters written includes the dropped ones.
void ScreenModel::Put(std::string glyph) {
  ++characters_written_;
  if (pending_wrap_) {
    // Nothing the display writes may run past the last column.
    ++writes_off_screen_;
    return;
  }
  if (cursor_column_ >= columns_ || cursor_row_ >= rows_) {
    ++writes_off_screen_;
    return;
  }
  ModelCell& cell = cells_[cursor_row_ * columns_ + cursor_column_];
  // The pen supplies colours and blink. The glyph must be set afterwards, because this assignment
  // overwrites the whole cell.
  cell = pen_;
  cell.glyph = std::move(glyph);
  if (cursor_column_ + 1 < columns_) {
    ++cursor_column_;
  } else {
    pending_wrap_ = true;
  }
}

// Changes the pen that later characters and erases use, working from left to right. An omitted
// parameter counts as 0, so a bare "m" resets everything.
void ScreenModel::SelectGraphicRendition(std::string_view parameters) {
  const std::vector<int> numbers = Numbers(parameters);
  for (size_t at = 0; at < numbers.size(); ++at) {
    const int number = numbers[at] < 0 ? 0 : numbers[at];
    using Kind = platform::TerminalColour::Kind;
    auto ansi = [](int index) { return platform::TerminalColour{Kind::kAnsi, static_cast<uint8_t>(index), 0, 0, 0}; };
    if (number == 0) {
      pen_ = ModelCell{};
    } else if (number == 5) {
      pen_.blink = true;
    } else if (number == 25) {
      pen_.blink = false;
    } else if (number >= 30 && number <= 37) {
      pen_.foreground = ansi(number - 30);
    } else if (number >= 90 && number <= 97) {
      pen_.foreground = ansi(number - 90 + 8);
    } else if (number >= 40 && number <= 47) {
      pen_.background = ansi(number - 40);
    } else if (number >= 100 && number <= 107) {
      pen_.background = ansi(number - 100 + 8);
    } else if ((number == 38 || number == 48) && at + 1 < numbers.size()) {
      platform::TerminalColour colour;
      if (numbers[at + 1] == 5 && at + 2 < numbers.size()) {
        colour = platform::TerminalColour{Kind::kIndexed, static_cast<uint8_t>(numbers[at + 2]), 0, 0, 0};
        at += 2;
      } else if (numbers[at + 1] == 2 && at + 4 < numbers.size()) {
        colour = platform::TerminalColour{Kind::kRgb, 0, static_cast<uint8_t>(numbers[at + 2]),
                                          static_cast<uint8_t>(numbers[at + 3]), static_cast<uint8_t>(numbers[at + 4])};
        // Leaves the index on the last number used, and the loop steps past it. In
        // "0;5;38;2;1;2;3;48;2;4;5;6" the 38 is at index 2, so this moves to 6 and the loop goes
        // on with the 48 at 7.
        at += 4;
      } else {
        ADD_FAILURE() << "malformed extended colour in SGR " << parameters;
        // How many numbers a malformed colour covers is unknown, so the rest is abandoned.
        // Parameters already handled stay in force.
        return;
      }
      (number == 38 ? pen_.foreground : pen_.background) = colour;
    } else {
      ADD_FAILURE() << "unexpected SGR parameter " << number;
    }
  }
}

// The parameters are everything between the introducer and the final byte, including a leading '?'
// and a trailing '$'. Mode queries and mode changes return early; other sequences go to the
// switch.
void ScreenModel::ControlSequence(std::string_view parameters, char final_byte) {
  const bool private_mode = !parameters.empty() && parameters[0] == '?';
  if (private_mode && final_byte == 'p' && parameters.back() == '$') {
    // DECRQM: CSI ? mode ; state $ y
    queries_.push_back("\x1b[" + std::string(parameters) + "p");
    // Cuts off the '?' and the '$': "?2026$" leaves 2026.
    const int mode = Numbers(parameters.substr(1, parameters.size() - 2))[0];
    // The reported state comes from the configured answers, not from modes the program has set. A
    // mode without an entry is reported as 0, not recognised.
    const auto state = answers_.mode_states.find(mode);
    if (answers_.modes) {
      pending_answers_ += "\x1b[?" + std::to_string(mode) + ";" +
                          std::to_string(state == answers_.mode_states.end() ? 0 : state->second) + "$y";
    }
    return;
  }
  if (private_mode && (final_byte == 'h' || final_byte == 'l')) {
    const bool set = final_byte == 'h';
    for (int mode : Numbers(parameters.substr(1))) {
      private_modes_[mode] = set;
      if (mode == 25) cursor_visible_ = set;
      // An end without a begin is harmless to a terminal (the display sends one to be safe at the end).
      if (mode == 2026)
        open_synchronized_updates_ = set ? open_synchronized_updates_ + 1 : std::max(open_synchronized_updates_ - 1, 0);
      // As xterm does, 1049 saves the cursor with the main screen and puts it back with it.
      if (mode == 1049 && set != alternate_) {
        // Only a real change gets here. A second enter would otherwise overwrite the saved main
        // screen with the alternate one. The pen is not saved, so colours in force carry across
        // the switch.
        alternate_ = set;
        if (set) {
          saved_main_cells_ = cells_;
          main_cursor_column_ = cursor_column_;
          main_cursor_row_ = cursor_row_;
          // The alternate screen starts blank, but the cursor keeps its position.
          cells_.assign(cells_.size(), ModelCell{});
        } else {
          cells_ = saved_main_cells_;
          cursor_column_ = main_cursor_column_;
          cursor_row_ = main_cursor_row_;
        }
      }
    }
    return;
  }
  switch (final_byte) {
    case 'H': {
      const std::vector<int> numbers = Numbers(parameters);
      // Positions are 1-based on the wire and 0-based in the model; an omitted or zero value means
      // 1. A position outside the screen is counted, then clamped to the edge.
      const int row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
      const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
      if (row > rows_ || column > columns_) ++writes_off_screen_;
      cursor_row_ = std::min(row, rows_) - 1;
      cursor_column_ = std::min(column, columns_) - 1;
      pending_wrap_ = false;
      break;
    }
    case 'C': {
      // Cursor forward stops at the last column; the display never asks it to go further.
      const std::vector<int> numbers = Numbers(parameters);
      const int count = numbers.size() == 1 && numbers[0] > 0 ? numbers[0] : 1;
      if (numbers.size() != 1) ADD_FAILURE() << "malformed cursor forward " << parameters;
      // With 80 columns and the cursor at column 75, a count of 4 reaches the last column, 79,
      // while 5 is counted as off screen and clamped to 79.
      if (pending_wrap_ || cursor_column_ + count >= columns_) ++writes_off_screen_;
      cursor_column_ = std::min(cursor_column_ + count, columns_ - 1);
      pending_wrap_ = false;
      break;
    }
    case 'm':
      SelectGraphicRendition(parameters);
      break;
    case 'n':
      if (parameters != "6") ADD_FAILURE() << "unexpected device status report " << parameters;
      queries_.push_back("\x1b[6n");
      // The position report shares its switch with the device attributes answer, so a model that
      // withholds one withholds both.
      if (answers_.device_attributes) {
        pending_answers_ += "\x1b[" + std::to_string(cursor_row_ + 1) + ";" + std::to_string(cursor_column_ + 1) + "R";
      }
      break;
    case 'c':
      if (!parameters.empty()) ADD_FAILURE() << "unexpected device attributes request " << parameters;
      queries_.push_back("\x1b[c");
      if (answers_.device_attributes) pending_answers_ += "\x1b[?64;1;2;22c";
      break;
    case 'J':
      if (parameters == "2") {
        ModelCell blank;
        // The erased page takes the pen's background, so the colour selected before the erase
        // matters. The cursor does not move.
        blank.background = pen_.background;
        cells_.assign(cells_.size(), blank);
      } else {
        ADD_FAILURE() << "unexpected erase " << parameters;
      }
      break;
    default:
      ADD_FAILURE() << "unexpected control sequence ending in " << final_byte;
  }
}

// Cursor, pen and modes persist between calls, but a partial sequence does not: each sequence must
// be complete within one call. An unfinished one fails the test and leaves the remaining bytes
// unapplied.
void ScreenModel::Apply(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1B) {
      if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
        size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size()) << "unfinished control sequence";
        ControlSequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
        at = end + 1;
      } else if (at + 1 < bytes.size() && (bytes[at + 1] == '>' || bytes[at + 1] == '=')) {
        at += 2;  // keypad mode
      } else if (at + 1 < bytes.size() && bytes[at + 1] == 'P') {
        const size_t end = bytes.find("\x1b\\", at + 2);
        ASSERT_NE(end, std::string_view::npos) << "unfinished device control string";
        DeviceControlString(bytes.substr(at + 2, end - at - 2));
        at = end + 2;
      } else if (at + 1 < bytes.size() && bytes[at + 1] == '7') {
        // This slot holds the cursor and the pen, and is separate from the cursor saved by mode
        // 1049, so neither overwrites the other.
        saved_cursor_column_ = cursor_column_;
        saved_cursor_row_ = cursor_row_;
        saved_pen_ = pen_;
        at += 2;
      } else if (at + 1 < bytes.size() && bytes[at + 1] == '8') {
        cursor_column_ = saved_cursor_column_;
        cursor_row_ = saved_cursor_row_;
        pen_ = saved_pen_;
        pending_wrap_ = false;
        at += 2;
      } else {
        ADD_FAILURE() << "unexpected escape sequence";
        at += 2;
      }
    } else if (byte == '\r') {
      cursor_column_ = 0;
      pending_wrap_ = false;
      ++at;
    } else if (byte == '\n') {
      LineFeed();
      ++at;
    } else if (byte == 0x18) {
      // CAN cancels a sequence under way; between sequences there is nothing to cancel, so it has
      // no effect.
      ++at;
    } else if (byte < 0x20) {
      ADD_FAILURE() << "unexpected control byte " << static_cast<int>(byte);
      ++at;
    } else {
      // The lead byte gives the length of a UTF-8 character: 0xE2 means three bytes, so a half
      // block fills one cell. With UTF-8 off the same three bytes fill three cells.
      size_t length = 1;
      if (!answers_.utf8) {
        // Every byte a character of its own, as in an 8-bit character set.
      } else if (byte >= 0xF0) {
        length = 4;
      } else if (byte >= 0xE0) {
        length = 3;
      } else if (byte >= 0xC0) {
        length = 2;
      }
      Put(std::string(bytes.substr(at, length)));
      at += length;
    }
  }
}

}  // namespace terminal_testing
