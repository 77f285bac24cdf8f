// The sequences' lengths that the picture encoder weighs its moves by must
// be the lengths the sequences really have.
#include "platform/display/terminal/ansi_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/screen_model.h"

namespace {

using platform::AnsiOutput;

TEST(AnsiOutput, MoveLengthsAreTheLengthsOfTheMoves) {
  for (const int row : {0, 8, 9, 10, 98, 99, 999}) {
    for (const int column : {0, 1, 8, 9, 99, 100, 1234}) {
      std::string out;
      AnsiOutput(out).MoveTo(row, column);
      EXPECT_EQ(AnsiOutput::MoveToLength(row, column), static_cast<int>(out.size())) << out;
    }
  }
  for (const int columns : {1, 2, 9, 10, 99, 100, 999}) {
    std::string out;
    AnsiOutput(out).CursorForward(columns);
    EXPECT_EQ(AnsiOutput::CursorForwardLength(columns), static_cast<int>(out.size())) << out;
  }
}

TEST(AnsiOutput, CursorForwardMovesAlongTheRow) {
  terminal_testing::ScreenModel model(20, 3);
  std::string out;
  AnsiOutput output(out);
  output.MoveTo(1, 2);
  output.CursorForward(1);
  output.Text("a");
  output.CursorForward(5);
  output.Text("b");
  model.Apply(out);
  EXPECT_EQ(model.RowText(1), "   a     b          ");
  EXPECT_EQ(model.WritesOffScreen(), 0);
  // Past the last column it would stop at the edge; the model counts that as a fault of the display.
  model.Apply("\x1b[12C");
  EXPECT_EQ(model.WritesOffScreen(), 1);
}

TEST(AnsiOutput, StyleInForceIsWhatWasLastSent) {
  std::string out;
  AnsiOutput output(out);
  EXPECT_EQ(output.StyleInForce(), nullptr);
  platform::CellStyle style;
  style.foreground = platform::TerminalColour{platform::TerminalColour::Kind::kIndexed, 200, 0, 0, 0};
  output.SetStyle(style);
  ASSERT_NE(output.StyleInForce(), nullptr);
  EXPECT_EQ(*output.StyleInForce(), style);
  output.ResetAttributes();
  EXPECT_EQ(output.StyleInForce(), nullptr);
}

}  // namespace
