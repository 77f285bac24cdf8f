// Fuzzes the text console with random sequences of colour, placement, clear
// and write calls, and checks after each call that the cursor is on the
// page and that the attribute rules hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/console/console.h"
#include "platform/display/memory/memory_display.h"
#include "platform/machine.h"

namespace {

// One machine serves every input of the process, so cursor, attribute and page carry over from one
// input to the next. The flag keeps StartPlatform to the first call.
platform::Machine& FuzzMachine() {
  static platform::MemoryDisplay display({});
  static platform::Machine machine(display);
  static bool started = false;
  if (!started) {
    platform::StartPlatform(machine);
    started = true;
  }
  return machine;
}

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and libFuzzer
// reports the abort as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireCursorOnPage(const platform::VideoState& video) {
  Require(video.cursor_column >= 0 && video.cursor_column < platform::kTextColumns);
  Require(video.cursor_row >= 0 && video.cursor_row < platform::kTextRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Machine& machine = FuzzMachine();
  platform::VideoState& video = machine.video;
  size_t position = 0;
  // Past the end of the input this gives 0, so an operation cut short still runs: a last byte of 1
  // sets background 0.
  auto next = [&]() -> uint8_t { return position < size ? data[position++] : 0; };

  while (position < size) {
    const uint8_t before = machine.console.attribute;
    const uint8_t operation = next() % 6;
    switch (operation) {
      case 0: {
        const uint8_t colour = next();
        SetTextColour(colour);
        const uint8_t after = machine.console.attribute;
        // Colour 28 over attribute 0x17 must give 0x9C: low four bits 0xC, bit 7 set because 28 >=
        // 16, background 1 kept.
        Require((after & 0x0F) == (colour & 0x0F));
        Require(((after & 0x80) != 0) == (colour >= 16));
        Require((after & 0x70) == (before & 0x70));
        break;
      }
      case 1: {
        const uint8_t colour = next();
        SetTextBackground(colour);
        const uint8_t after = machine.console.attribute;
        // Only three bits of the colour count: 12 over 0x9E must give 0xCE, with bit 7 and the
        // text colour untouched.
        Require(((after >> 4) & 0x07) == (colour & 0x07));
        Require((after & 0x8F) == (before & 0x8F));
        break;
      }
      case 2: {
        ClearTextScreen();
        Require(video.cursor_column == 0 && video.cursor_row == 0);
        for (const platform::TextCell& cell : video.text) Require(cell.character == ' ' && cell.attribute == before);
        break;
      }
      case 3: {
        const int old_column = video.cursor_column;
        const int old_row = video.cursor_row;
        const uint8_t column = next();
        const uint8_t row = next();
        PlaceCursor(column, row);
        // PlaceCursor counts from 1, the video state from 0: (80, 25) lands on column 79, row 24.
        // One coordinate out of range, as in (81, 5), must leave both unchanged.
        const bool on_page = column >= 1 && column <= 80 && row >= 1 && row <= 25;
        Require(on_page ? (video.cursor_column == column - 1 && video.cursor_row == row - 1)
                        : (video.cursor_column == old_column && video.cursor_row == old_row));
        break;
      }
      default: {
        // At most 199 characters, and fewer when the input runs out, since the loop stops there
        // and adds no zeros.
        const size_t length = next() % 200;
        std::string text;
        for (size_t i = 0; i < length && position < size; ++i) text.push_back(static_cast<char>(next()));
        const int start = video.cursor_row * platform::kTextColumns + video.cursor_column;
        if (operation == 4) {
          WriteText(text);
        } else {
          WriteLine(text);
        }
        // A short write that does not reach the last row leaves its characters where they began.
        if (operation == 4 && start + static_cast<int>(text.size()) < platform::kTextCellCount) {
          // Cells are numbered straight across row ends, so text that passes the last column must
          // go on at the start of the next row.
          for (size_t i = 0; i < text.size(); ++i) {
            Require(video.text[start + i].character == static_cast<uint8_t>(text[i]));
            Require(video.text[start + i].attribute == before);
          }
        }
        break;
      }
    }
    // For WriteLine this is the only check.
    RequireCursorOnPage(video);
  }
  return 0;
}
