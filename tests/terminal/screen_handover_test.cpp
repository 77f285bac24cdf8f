// The enter, leave and give-back sequences on the model terminal: each leaves
// the screen as it promises, whatever the colours, modes and screen before.
#include "platform/display/terminal/screen_handover.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/screen_model.h"

namespace {

using terminal_testing::ScreenModel;

constexpr int kColumns = 80;
constexpr int kRows = 24;
// A frame cut off in the middle: an update left open, blink and colours in force.
constexpr char kInterruptedFrame[] = "\x1b[?2026h\x1b[0;5;38;2;1;2;3;48;2;4;5;6mXY";

TEST(ScreenHandover, EnterTakesTheAlternateScreenWithoutCursorAndLeaveGivesTheMainOneBack) {
  ScreenModel model(kColumns, kRows);
  model.Apply("main page");
  std::string bytes;
  platform::AppendEnterGraphics(bytes);
  model.Apply(bytes);
  EXPECT_TRUE(model.OnAlternateScreen());
  EXPECT_FALSE(model.CursorVisible());
  model.Apply(kInterruptedFrame);
  bytes.clear();
  platform::AppendLeaveGraphics(bytes);
  model.Apply(bytes);
  EXPECT_FALSE(model.OnAlternateScreen());
  EXPECT_EQ(model.RowText(0).substr(0, 9), "main page");
}

struct RestoreRow {
  const char* name;
  bool graphics_open;
  int cursor_row;
  int cursor_column;
};

const RestoreRow kRestoreRows[] = {
    {"FromTheTextPage", false, 5, 0},
    {"FromTheTextPageAtItsLastCell", false, kRows - 1, kColumns - 1},
    {"FromGraphics", true, 3, 40},
};

void PrintTo(const RestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreBytes : public ::testing::TestWithParam<RestoreRow> {};

TEST_P(RestoreBytes, GiveTheTerminalBackFromTheMiddleOfAFrame) {
  const RestoreRow& row = GetParam();
  ScreenModel model(kColumns, kRows);
  std::string before;
  if (row.graphics_open) platform::AppendEnterGraphics(before);
  model.Apply(before);
  model.Apply(kInterruptedFrame);
  const std::string restore = platform::RestoreBytes(row.graphics_open, row.cursor_row, row.cursor_column);
  // The signal handlers keep at most 255 bytes of it (SetEmergencyRestoreBytes).
  EXPECT_LT(restore.size(), 256u);
  model.Apply(restore);
  EXPECT_FALSE(model.OnAlternateScreen());
  EXPECT_TRUE(model.CursorVisible());
  EXPECT_EQ(model.OpenSynchronizedUpdates(), 0);
  EXPECT_EQ(model.CursorRow(), row.cursor_row);
  EXPECT_EQ(model.CursorColumn(), row.cursor_column);
  // Whatever comes next is written in the terminal's own colours.
  model.Apply("Z");
  const terminal_testing::ModelCell& after = model.At(row.cursor_column, row.cursor_row);
  EXPECT_EQ(after.glyph, "Z");
  EXPECT_EQ(after.foreground, platform::TerminalColour{});
  EXPECT_EQ(after.background, platform::TerminalColour{});
  EXPECT_FALSE(after.blink);
}

INSTANTIATE_TEST_SUITE_P(Screens, RestoreBytes, ::testing::ValuesIn(kRestoreRows),
                         [](const ::testing::TestParamInfo<RestoreRow>& info) { return std::string(info.param.name); });

}  // namespace
