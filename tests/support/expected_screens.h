// The screens the program must leave, built cell by cell from its texts
// and colours, and a comparison that names the cells that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/display/memory/memory_display.h"
#include "tests/support/welcome_page_text.h"

namespace testing_support {

constexpr uint8_t kYellowOnMagenta = 0x5E;
constexpr uint8_t kLightGreyOnBlack = 0x07;
constexpr uint8_t kLightCyanOnBlue = 0x1B;
constexpr uint8_t kBlinkingLightCyanOnBlue = 0x9B;

// A screen of blanks in one attribute, cursor at column 1 of row 1.
inline platform::TextScreen BlankScreen(uint8_t attribute) {
  platform::TextScreen screen;
  screen.cells.fill(platform::TextCell{' ', attribute});
  return screen;
}

// Puts `text` on `row` from `column` (both from 1) in `attribute`.
inline void PutText(platform::TextScreen& screen, int column, int row, std::string_view text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen.cells[(row - 1) * platform::kTextColumns + column - 1 + static_cast<int>(i)] =
        platform::TextCell{static_cast<uint8_t>(text[i]), attribute};
  }
}

inline void PlaceExpectedCursor(platform::TextScreen& screen, int column, int row) {
  screen.cursor_column = column - 1;
  screen.cursor_row = row - 1;
}

// The welcome page: rows 3 to 22, yellow on magenta, cursor behind the prompt.
inline platform::TextScreen WelcomePageScreen() {
  platform::TextScreen screen = BlankScreen(kYellowOnMagenta);
  int row = 3;
  for (std::string_view text : kWelcomePageRows) PutText(screen, 1, row++, text, kYellowOnMagenta);
  PlaceExpectedCursor(screen, 46, 15);
  return screen;
}

// The welcome page with the failure notice written over it from the prompt's end.
inline platform::TextScreen FailureNoticeScreen() {
  platform::TextScreen screen = WelcomePageScreen();
  PutText(screen, 46, 15, std::string(35, ' '), kYellowOnMagenta);
  PutText(screen, 1, 16, std::string(22, ' '), kYellowOnMagenta);
  PutText(screen, 1, 17, " Sorry, your display and/or video card is incompatible   ", kYellowOnMagenta);
  PutText(screen, 1, 18, " with this screen saver program. Oh, well; No harm done. ", kYellowOnMagenta);
  PutText(screen, 1, 19, std::string(57, ' '), kYellowOnMagenta);
  PlaceExpectedCursor(screen, 1, 20);
  return screen;
}

// The farewell: grey on black, the line on row 4 with its blinking ending, cursor at row 6.
inline platform::TextScreen FarewellScreen() {
  platform::TextScreen screen = BlankScreen(kLightGreyOnBlack);
  PutText(screen, 1, 4, " I'm glad you tried Dazzle Beads", kLightCyanOnBlue);
  PutText(screen, 33, 4, "! ", kBlinkingLightCyanOnBlue);
  PlaceExpectedCursor(screen, 1, 6);
  return screen;
}

inline platform::TextScreen ScreenOf(const platform::VideoState& video) {
  platform::TextScreen screen;
  screen.cells = video.text;
  screen.cursor_column = video.cursor_column;
  screen.cursor_row = video.cursor_row;
  return screen;
}

// Every cell (character and attribute) and the cursor as expected; names the first differing cells.
inline ::testing::AssertionResult SameScreen(const platform::TextScreen& expected, const platform::TextScreen& actual) {
  std::string differences;
  int count = 0;
  for (int index = 0; index < platform::kTextCellCount; ++index) {
    const platform::TextCell& want = expected.cells[index];
    const platform::TextCell& got = actual.cells[index];
    if (want == got) continue;
    if (++count <= 8) {
      char line[128];
      std::snprintf(line, sizeof line, "  column %d row %d: want '%c' 0x%02X, got '%c' 0x%02X\n",
                    index % platform::kTextColumns + 1, index / platform::kTextColumns + 1, want.character,
                    want.attribute, got.character, got.attribute);
      differences += line;
    }
  }
  if (expected.cursor_column != actual.cursor_column || expected.cursor_row != actual.cursor_row) {
    differences += "  cursor at column " + std::to_string(actual.cursor_column + 1) + " row " +
                   std::to_string(actual.cursor_row + 1) + ", want column " +
                   std::to_string(expected.cursor_column + 1) + " row " + std::to_string(expected.cursor_row + 1) +
                   "\n";
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ\n" << differences;
}

}  // namespace testing_support
