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

// A terminal that knows synchronized updates and had ESC for Meta and Alt off, and one that knows neither.
platform::TerminalCapabilities XtermLike() {
  platform::TerminalCapabilities capabilities{platform::ColourDepth::kTrueColour, true};
  capabilities.synchronized_output = true;
  capabilities.set_meta_sends_escape = true;
  capabilities.set_alt_sends_escape = true;
  return capabilities;
}
const platform::TerminalCapabilities kPlain{platform::ColourDepth::kIndexed256, true};

struct RestoreRow {
  const char* name;
  bool graphics_open;
  platform::HandBackPlace place;
  bool xterm_like;
};

const RestoreRow kRestoreRows[] = {
    {"FromTheTextPage", false, {5, 0, false}, true},
    {"FromTheTextPageAtItsLastCell", false, {kRows - 1, kColumns - 1, false}, true},
    {"FromGraphics", true, {3, 40, false}, true},
    {"BelowTheLastRow", false, {kRows - 1, 0, true}, true},
    {"FromGraphicsOnAPlainTerminal", true, {3, 0, false}, false},
};

void PrintTo(const RestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreBytes : public ::testing::TestWithParam<RestoreRow> {};

TEST_P(RestoreBytes, GiveTheTerminalBackFromTheMiddleOfAFrame) {
  const RestoreRow& row = GetParam();
  const platform::TerminalCapabilities capabilities = row.xterm_like ? XtermLike() : kPlain;
  ScreenModel model(kColumns, kRows);
  std::string before;
  platform::AppendKeyboardModes(before, capabilities);
  if (row.graphics_open) platform::AppendEnterGraphics(before);
  model.Apply(before);
  // A terminal without synchronized updates never got a begin.
  model.Apply(row.xterm_like ? std::string(kInterruptedFrame) : std::string(kInterruptedFrame).substr(8));
  model.Apply("\x1b[1;1Htop line");
  const std::string restore = platform::RestoreBytes(row.graphics_open, row.place, capabilities);
  // The signal handlers keep at most 255 bytes of it (SetEmergencyRestoreBytes).
  EXPECT_LT(restore.size(), 256u);
  model.Apply(restore);
  EXPECT_FALSE(model.OnAlternateScreen());
  EXPECT_TRUE(model.CursorVisible());
  EXPECT_EQ(model.OpenSynchronizedUpdates(), 0);
  EXPECT_EQ(model.CursorRow(), row.place.row);
  EXPECT_EQ(model.CursorColumn(), row.place.column);
  EXPECT_EQ(model.LinesScrolled(), row.place.scroll_up ? 1 : 0);
  // The keyboard modes as found: off where the program turned them on, untouched on a terminal without them.
  for (const int mode : {1036, 1039}) {
    if (row.xterm_like) {
      EXPECT_EQ(model.PrivateMode(mode), false) << mode;
    } else {
      EXPECT_FALSE(model.PrivateMode(mode).has_value()) << mode;
    }
  }
  if (!row.xterm_like) {
    EXPECT_FALSE(model.PrivateMode(2026).has_value()) << "brackets for a terminal without them";
  }
  // Whatever comes next is written in the terminal's own colours.
  model.Apply("Z");
  const terminal_testing::ModelCell& after = model.At(row.place.column, row.place.row);
  EXPECT_EQ(after.glyph, "Z");
  EXPECT_EQ(after.foreground, platform::TerminalColour{});
  EXPECT_EQ(after.background, platform::TerminalColour{});
  EXPECT_FALSE(after.blink);
}

INSTANTIATE_TEST_SUITE_P(Screens, RestoreBytes, ::testing::ValuesIn(kRestoreRows),
                         [](const ::testing::TestParamInfo<RestoreRow>& info) { return std::string(info.param.name); });

// A display that shows only the picture (the saver in a terminal) leaves the main screen and the cursor as found: the
// cursor goes back where the alternate screen took it from, on every way out.
TEST(RestoreBytes, OfAPictureOnlyDisplayLeaveTheCursorWhereItWasFound) {
  for (const bool graphics_open : {false, true}) {
    SCOPED_TRACE(graphics_open ? "from graphics" : "before graphics");
    ScreenModel model(kColumns, kRows);
    model.Apply("$ dazzle-beads-saver --terminal\r\n");
    std::string before;
    if (graphics_open) platform::AppendEnterGraphics(before);
    model.Apply(before + "\x1b[9;30Hlights");
    platform::HandBackPlace where_found;
    where_found.where_found = true;
    model.Apply(platform::RestoreBytes(graphics_open, where_found, kPlain));
    EXPECT_FALSE(model.OnAlternateScreen());
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_EQ(model.CursorRow(), graphics_open ? 1 : 8);
    EXPECT_EQ(model.CursorColumn(), graphics_open ? 0 : 35);
    EXPECT_EQ(model.At(0, 0).glyph, "$");
  }
}

// A page with text on rows 1 and `last_row` (1-based) and the cursor at `cursor`.
platform::VideoState PageWithText(int last_row, int cursor_row, int cursor_column) {
  platform::VideoState video;
  for (int column = 0; column < 5; ++column) video.CellAt(column, 0).character = 'A';
  if (last_row > 0) video.CellAt(40, last_row - 1).character = 'Z';
  // A coloured blank row below shows no character.
  if (last_row < platform::kTextRows) {
    for (int column = 0; column < platform::kTextColumns; ++column) video.CellAt(column, last_row).attribute = 0x55;
  }
  video.cursor_row = cursor_row - 1;
  video.cursor_column = cursor_column - 1;
  return video;
}

TEST(HandBackPlace, BelowTheLastRowThatShowsACharacterUnlessTheCursorAlreadyStartsARowBelowIt) {
  const struct {
    const char* name;
    int last_row;  // 1-based, as the rows are counted on the screen
    int cursor_row;
    int cursor_column;
    int terminal_rows;
    platform::HandBackPlace place;  // 0-based
  } cases[] = {
      // The farewell: text on row 4, the cursor at column 1 of row 6 stays.
      {"after the farewell", 4, 6, 1, 25, {5, 0, false}},
      // The failure notice: the cursor at column 1 of row 20, the menu's last entry on row 22.
      {"after the failure notice", 22, 20, 1, 25, {22, 0, false}},
      // An end by signal at the welcome page: the cursor after the menu's prompt on row 15.
      {"at the welcome page", 22, 15, 46, 25, {22, 0, false}},
      {"in the middle of a row below the text", 4, 8, 10, 25, {4, 0, false}},
      // Text on the last row of a 25-row terminal: a line feed there makes the row below.
      {"text on the terminal's last row", 25, 25, 1, 25, {24, 0, true}},
      {"text on row 25 of a taller terminal", 25, 25, 1, 40, {25, 0, false}},
      // A page cut to a 20-row terminal: only its rows on the screen count, here row 1.
      {"page cut to the terminal", 22, 15, 46, 20, {1, 0, false}},
  };
  for (const auto& handed : cases) {
    const platform::HandBackPlace place =
        platform::HandBackPlaceFor(PageWithText(handed.last_row, handed.cursor_row, handed.cursor_column),
                                   platform::TerminalSize{80, handed.terminal_rows});
    EXPECT_EQ(place, handed.place) << handed.name << ": row " << place.row << " column " << place.column
                                   << (place.scroll_up ? " scrolled" : "");
  }
}

}  // namespace
