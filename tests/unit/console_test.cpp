// The text console's rules, call by call: colours and the attribute byte,
// clearing, cursor placement, and writing with its wrap and scroll.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/started_machine.h"

namespace {

using testing_support::RowText;
using testing_support::StartedMachine;

// These tests call the console functions on a freshly started machine and then read the machine's
// video memory, cursor and attribute directly. The calls name no machine, so a StartedMachine must
// exist before the first of them and live until the last check. Columns and rows passed to
// PlaceCursor and rows passed to RowText count from 1, while the cursor fields and CellAt count
// from 0, which explains the offsets of one throughout. The attribute holds the colour in bits 0
// to 3, the background in bits 4 to 6 and blink in bit 7.
uint8_t CurrentAttribute(StartedMachine& started) { return started.machine.console.attribute; }

// One row of the colour table: the attribute is set directly to the first value, the calls run,
// and the whole byte is compared, so a call that disturbs bits it does not own fails too.
struct ColourCase {
  const char* name;
  uint8_t attribute_before;
  std::function<void()> calls;
  uint8_t attribute_after;
};

// A colour above 15 sets blink and keeps its low four bits: 139 is 0x8B, so colour 11 on
// background 1 turns 0x10 into 0x9B. A colour up to 15 clears blink, as 15 turns 0xF0 into 0x7F.
// The background call takes its value mod 8 and leaves blink alone, so 5 turns 0x8E into 0xDE.
TEST(Console, ColourCallsSetTheirBitsOfTheAttributeAndKeepTheOthers) {
  const ColourCase cases[] = {
      {"colour 14 keeps the background", 0x50, [] { SetTextColour(14); }, 0x5E},
      {"colour 30 is blinking yellow", 0x07, [] { SetTextColour(30); }, 0x8E},
      {"colour 30 then 14 is steady yellow", 0x07,
       [] {
         SetTextColour(30);
         SetTextColour(14);
       },
       0x0E},
      {"colour 139 is blinking light cyan", 0x10, [] { SetTextColour(139); }, 0x9B},
      {"colour 16 is blinking black", 0x07, [] { SetTextColour(16); }, 0x80},
      {"colour 255 is blinking white", 0x07, [] { SetTextColour(255); }, 0x8F},
      {"colour 15 clears blink", 0xF0, [] { SetTextColour(15); }, 0x7F},
      {"background 5 keeps colour and blink", 0x8E, [] { SetTextBackground(5); }, 0xDE},
      {"background 13 is 13 mod 8", 0x0E, [] { SetTextBackground(13); }, 0x5E},
      {"background 0 keeps blink", 0xFF, [] { SetTextBackground(0); }, 0x8F},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartedMachine started;
    started.machine.console.attribute = c.attribute_before;
    c.calls();
    EXPECT_EQ(CurrentAttribute(started), c.attribute_after);
  }
}

// The expected value is the cell's attribute with bit 7 removed, so 0xCF gives 0x4F. The
// surrounding cells hold 0x12, which none of the cases expects, so reading the wrong cell shows
// up.
TEST(Console, TheAttributeAtStartIsThatUnderTheCursorWithoutBlink) {
  const struct {
    uint8_t under_cursor;
    uint8_t at_start;
  } cases[] = {{0x07, 0x07}, {0xCF, 0x4F}, {0x5E, 0x5E}, {0x80, 0x00}};
  for (const auto& c : cases) {
    StartedMachine started({}, [&c](platform::VideoState& video) {
      video.text.fill(platform::TextCell{' ', 0x12});
      video.cursor_column = 9;
      video.cursor_row = 4;
      video.CellAt(9, 4).attribute = c.under_cursor;
    });
    EXPECT_EQ(CurrentAttribute(started), c.at_start);
  }
}

// Colour 142 is yellow (14) with blink, or 0x8E, and background 3 adds 0x30, giving the 0xBE
// expected in the blank cells.
TEST(Console, ClearTextScreenBlanksEveryCellInTheCurrentAttributeAndHomesTheCursor) {
  StartedMachine started;
  WriteText("some text");
  PlaceCursor(40, 20);
  SetTextColour(142);
  SetTextBackground(3);
  ClearTextScreen();
  EXPECT_TRUE(testing_support::SameScreen(testing_support::BlankScreen(0xBE),
                                          testing_support::ScreenOf(started.machine.video)));
}

// A position off the screen is dropped whole, not clamped: column 0 with row 5 leaves both
// coordinates at 10, although the row alone would be valid.
TEST(Console, PlaceCursorMovesOnTheScreenAndIgnoresPositionsOffIt) {
  const struct {
    uint8_t column, row;
    bool on_screen;
  } cases[] = {{1, 1, true},  {80, 25, true}, {46, 15, true}, {0, 5, false},    {81, 5, false},
               {5, 0, false}, {5, 26, false}, {0, 0, false},  {255, 255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    StartedMachine started;
    PlaceCursor(10, 10);
    PlaceCursor(c.column, c.row);
    const platform::VideoState& video = started.machine.video;
    EXPECT_EQ(video.cursor_column + 1, c.on_screen ? c.column : 10);
    EXPECT_EQ(video.cursor_row + 1, c.on_screen ? c.row : 10);
  }
}

// Six letters from column 75 end exactly in column 80. The cursor is then already on the second
// row, without waiting for another character.
TEST(Console, WritingFillsColumn80ThenMovesAtOnceToTheNextRow) {
  StartedMachine started;
  ClearTextScreen();
  PlaceCursor(75, 1);
  WriteText("ABCDEF");
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(RowText(video.text, 1).substr(74), "ABCDEF");
  EXPECT_EQ(video.cursor_column, 0);
  EXPECT_EQ(video.cursor_row, 1);
  WriteText("GH");
  EXPECT_EQ(RowText(video.text, 2).substr(0, 3), "GH ");
  EXPECT_EQ(video.cursor_column, 2);
}

// The 80th character moves the cursor to row 2 and the line end moves it on to row 3, so row 2
// stays blank.
TEST(Console, AnEightyCharacterLineAndALineEndLeaveAnEmptyRowBelowIt) {
  StartedMachine started;
  ClearTextScreen();
  const std::string full_row(80, '=');
  WriteLine(full_row);
  WriteText("next");
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(RowText(video.text, 1), full_row);
  EXPECT_EQ(RowText(video.text, 2), std::string(80, ' '));
  EXPECT_EQ(RowText(video.text, 3).substr(0, 5), "next ");
}

TEST(Console, WriteLineWithEmptyTextGoesToColumn1OfTheNextRow) {
  StartedMachine started;
  PlaceCursor(30, 7);
  WriteLine("");
  EXPECT_EQ(started.machine.video.cursor_column, 0);
  EXPECT_EQ(started.machine.video.cursor_row, 7);
}

TEST(Console, MovingDownFromRow25ScrollsUpOneRowWithANewRowInTheCurrentAttribute) {
  StartedMachine started;
  SetTextBackground(0);
  SetTextColour(7);
  ClearTextScreen();
  for (int row = 1; row <= 25; ++row) {
    PlaceCursor(1, static_cast<uint8_t>(row));
    WriteText("row " + std::to_string(row));
  }
  // The rows were written on background 0, so 0x47 in row 25 can come only from the attribute in
  // force when the scroll happens.
  SetTextBackground(4);
  PlaceCursor(1, 25);
  WriteLine("last");  // the line end scrolls
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(RowText(video.text, 1).substr(0, 6), "row 2 ");
  EXPECT_EQ(RowText(video.text, 23).substr(0, 7), "row 24 ");
  // Writing "last" covers just the first four characters of "row 25", so "25" remains and moves up
  // with the row.
  EXPECT_EQ(RowText(video.text, 24).substr(0, 7), "last25 ");
  EXPECT_EQ(RowText(video.text, 25), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(video.CellAt(column - 1, 24).attribute, 0x47);
  EXPECT_EQ(video.cursor_column, 0);
  EXPECT_EQ(video.cursor_row, 24);
}

// Here x and y take columns 79 and 80 of row 25, and y scrolls the screen at once. They end up on
// row 24, z starts the new row 25, and "top" is pushed off.
TEST(Console, WritingPastColumn80OfRow25ScrollsAtOnce) {
  StartedMachine started;
  ClearTextScreen();
  PlaceCursor(1, 1);
  WriteText("top");
  PlaceCursor(79, 25);
  WriteText("xyz");
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(RowText(video.text, 1).substr(0, 3), "   ");
  EXPECT_EQ(RowText(video.text, 24).substr(78), "xy");
  EXPECT_EQ(RowText(video.text, 25).substr(0, 2), "z ");
  EXPECT_EQ(video.cursor_column, 1);
  EXPECT_EQ(video.cursor_row, 24);
}

TEST(Console, TextGoesToTheScreenInTheCurrentAttributeNeverToStandardOutput) {
  StartedMachine started;
  ClearTextScreen();
  SetTextColour(11);
  SetTextBackground(1);
  testing::internal::CaptureStdout();
  WriteText("ab");
  SetTextColour(139);
  WriteLine("!");
  const std::string standard_output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(standard_output, "");
  const platform::VideoState& video = started.machine.video;
  EXPECT_EQ(video.CellAt(0, 0), (platform::TextCell{'a', 0x1B}));
  EXPECT_EQ(video.CellAt(1, 0), (platform::TextCell{'b', 0x1B}));
  EXPECT_EQ(video.CellAt(2, 0), (platform::TextCell{'!', 0x9B}));
  // The cell after the text still has the attribute from the clear, so neither the colour calls
  // nor the line end repaint cells that receive no character.
  EXPECT_EQ(video.CellAt(3, 0).attribute, 0x07);
}

// Each byte takes one cell and is not decoded as UTF-8. The comparison with 0xFF also fails if a
// byte is stored as a negative value.
TEST(Console, CharactersAboveAsciiAreStoredAsTheyAre) {
  StartedMachine started;
  ClearTextScreen();
  WriteText("\xB0\xDB\xFF");
  EXPECT_EQ(started.machine.video.CellAt(0, 0).character, 0xB0);
  EXPECT_EQ(started.machine.video.CellAt(2, 0).character, 0xFF);
}

}  // namespace
