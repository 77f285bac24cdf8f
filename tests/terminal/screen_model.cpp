// The terminal model's interpreter: the subset of xterm the display uses,
// strict enough that a stray or malformed sequence shows up in a test.
#include "tests/terminal/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace terminal_testing {
namespace {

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
  numbers.push_back(number);
  return numbers;
}

}  // namespace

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

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += At(column, row).glyph;
  return text;
}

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
  cell = pen_;
  cell.glyph = std::move(glyph);
  if (cursor_column_ + 1 < columns_) {
    ++cursor_column_;
  } else {
    pending_wrap_ = true;
  }
}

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
        at += 4;
      } else {
        ADD_FAILURE() << "malformed extended colour in SGR " << parameters;
        return;
      }
      (number == 38 ? pen_.foreground : pen_.background) = colour;
    } else {
      ADD_FAILURE() << "unexpected SGR parameter " << number;
    }
  }
}

void ScreenModel::ControlSequence(std::string_view parameters, char final_byte) {
  const bool private_mode = !parameters.empty() && parameters[0] == '?';
  if (private_mode && (final_byte == 'h' || final_byte == 'l')) {
    const bool set = final_byte == 'h';
    for (int mode : Numbers(parameters.substr(1))) {
      if (mode == 25) cursor_visible_ = set;
      // An end without a begin is harmless to a terminal (the display sends one to be safe at the end).
      if (mode == 2026)
        open_synchronized_updates_ = set ? open_synchronized_updates_ + 1 : std::max(open_synchronized_updates_ - 1, 0);
      if (mode == 1049 && set != alternate_) {
        alternate_ = set;
        if (set) {
          saved_main_cells_ = cells_;
          cells_.assign(cells_.size(), ModelCell{});
        } else {
          cells_ = saved_main_cells_;
        }
      }
    }
    return;
  }
  switch (final_byte) {
    case 'H': {
      const std::vector<int> numbers = Numbers(parameters);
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
      if (pending_wrap_ || cursor_column_ + count >= columns_) ++writes_off_screen_;
      cursor_column_ = std::min(cursor_column_ + count, columns_ - 1);
      pending_wrap_ = false;
      break;
    }
    case 'm':
      SelectGraphicRendition(parameters);
      break;
    case 'J':
      if (parameters == "2") {
        ModelCell blank;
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
      } else {
        ADD_FAILURE() << "unexpected escape sequence";
        at += 2;
      }
    } else if (byte == '\r') {
      cursor_column_ = 0;
      pending_wrap_ = false;
      ++at;
    } else if (byte == '\n') {
      if (cursor_row_ + 1 < rows_) ++cursor_row_;
      pending_wrap_ = false;
      ++at;
    } else if (byte == 0x18) {
      ++at;
    } else if (byte < 0x20) {
      ADD_FAILURE() << "unexpected control byte " << static_cast<int>(byte);
      ++at;
    } else {
      size_t length = 1;
      if (byte >= 0xF0) {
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
