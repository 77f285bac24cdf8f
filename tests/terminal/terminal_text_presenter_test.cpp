// The text page's cell-diff output, applied to a model terminal: the model
// must show the page exactly, and only changed cells may be written.
#include "platform/display/terminal/terminal_text_presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/screen_model.h"

namespace {

using platform::ColourDepth;
using platform::TerminalCapabilities;
using platform::TerminalColour;
using platform::TerminalSize;
using platform::TerminalTextPresenter;
using platform::VideoState;
using terminal_testing::ScreenModel;

// The initializers name only the first two members, colour depth and UTF-8 output, so the
// remaining capabilities keep their defaults.
constexpr TerminalCapabilities kTrueColourUtf8{ColourDepth::kTrueColour, true};
constexpr TerminalCapabilities kSixteenColours{ColourDepth::kSixteen, true};
constexpr TerminalCapabilities kIndexed256{ColourDepth::kIndexed256, true};

// Gives every cell the same character and attribute, and leaves the cursor and text_generation at
// their defaults for the test to set.
VideoState PageOf(char character, uint8_t attribute) {
  VideoState video;
  video.text.fill(platform::TextCell{static_cast<uint8_t>(character), attribute});
  return video;
}

// Puts one byte in each cell along a single row without wrapping, so the caller must keep the text
// within the row: "edge!" at column 75 ends exactly in column 79. The generation rises once per
// call, even when the cells end up with the contents they already had.
void WriteAt(VideoState& video, int column, int row, const std::string& text, uint8_t attribute) {
  for (size_t at = 0; at < text.size(); ++at) {
    video.CellAt(column + static_cast<int>(at), row) = platform::TextCell{static_cast<uint8_t>(text[at]), attribute};
  }
  ++video.text_generation;
}

// The number slot that Ansi and Indexed fill stays 0 here, just as they leave the three colour
// components at 0.
TerminalColour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return TerminalColour{TerminalColour::Kind::kRgb, 0, red, green, blue};
}
TerminalColour Ansi(uint8_t number) { return TerminalColour{TerminalColour::Kind::kAnsi, number, 0, 0, 0}; }
TerminalColour Indexed(uint8_t index) { return TerminalColour{TerminalColour::Kind::kIndexed, index, 0, 0, 0}; }

// Presents into the model and checks the frame is whole: one synchronized update, nothing off screen.
bool PresentInto(TerminalTextPresenter& presenter, const VideoState& video, ScreenModel& model, TerminalSize size) {
  // A fresh string for each call, so the emptiness check below concerns this frame alone.
  std::string out;
  const bool wrote = presenter.Present(video, size, out);
  model.Apply(out);
  EXPECT_EQ(model.OpenSynchronizedUpdates(), 0);
  EXPECT_EQ(model.WritesOffScreen(), 0);
  // Checked in one direction only: a present that reports no write must have produced no bytes.
  if (!wrote) {
    EXPECT_TRUE(out.empty());
  }
  return wrote;
}

// Compares page bytes directly with the model's text, so it suits pages of printable ASCII only,
// on a model with at least as many rows as the page. Wider rows are cut to the page's width.
// Colours, blink and cursor are not compared.
void ExpectModelShowsPage(const ScreenModel& model, const VideoState& video) {
  for (int row = 0; row < platform::kTextRows; ++row) {
    std::string expected;
    for (int column = 0; column < platform::kTextColumns; ++column) {
      expected.push_back(static_cast<char>(video.CellAt(column, row).character));
    }
    EXPECT_EQ(model.RowText(row).substr(0, platform::kTextColumns), expected) << "row " << row;
  }
}

// The attribute is a VGA byte: the low four bits are the foreground, bits 4 to 6 the background
// and bit 7 blink. 0x5E is thus foreground 14 (yellow) on background 5 (magenta).
struct ColourCase {
  const char* name;
  TerminalCapabilities capabilities;
  uint8_t attribute;
  TerminalColour foreground;
  TerminalColour background;
};

// 24-bit: the VGA's own colours. 256: the nearest of the entries whose colours are fixed (16-255), whatever theme the
// first 16 have. 16: the ANSI colours in PC order.
TEST(TerminalTextPresenter, ColoursAreVgaInTrueColourNearestFixedIn256AndPcOrderInSixteen) {
  // PC and ANSI numbering swap the red and blue bits: PC 1 (blue) is ANSI 4, and PC 14 (1110)
  // becomes 11 (1011). In the 256-colour rows, brown AA5500 is nearest to cube levels 3, 1, 0,
  // giving 16 + 36*3 + 6*1 = 130. Light grey AAAAAA (170) is nearer to grey-ramp entry 248 (168)
  // than to cube level 175.
  const ColourCase cases[] = {
      {"yellow on magenta, 24-bit", kTrueColourUtf8, 0x5E, Rgb(0xFF, 0xFF, 0x55), Rgb(0xAA, 0x00, 0xAA)},
      {"light cyan on blue, 24-bit", kTrueColourUtf8, 0x1B, Rgb(0x55, 0xFF, 0xFF), Rgb(0x00, 0x00, 0xAA)},
      {"brown on red, 24-bit", kTrueColourUtf8, 0x46, Rgb(0xAA, 0x55, 0x00), Rgb(0xAA, 0x00, 0x00)},
      {"yellow on magenta, 256", kIndexed256, 0x5E, Indexed(227), Indexed(127)},
      {"light cyan on blue, 256", kIndexed256, 0x1B, Indexed(87), Indexed(19)},
      {"brown on red, 256", kIndexed256, 0x46, Indexed(130), Indexed(124)},
      {"light grey on black, 256", kIndexed256, 0x07, Indexed(248), Indexed(16)},
      {"dark grey on cyan, 256", kIndexed256, 0x38, Indexed(240), Indexed(37)},
      {"yellow on magenta, 16", kSixteenColours, 0x5E, Ansi(11), Ansi(5)},
      {"light cyan on blue, 16", kSixteenColours, 0x1B, Ansi(14), Ansi(4)},
      {"blue on red, 16", kSixteenColours, 0x41, Ansi(4), Ansi(1)},
      {"brown on cyan, 16", kSixteenColours, 0x36, Ansi(3), Ansi(6)},
      {"light red on black, 16", kSixteenColours, 0x0C, Ansi(9), Ansi(0)},
  };
  for (const ColourCase& colour_case : cases) {
    // A new presenter for each case makes this a first present, which paints the page in full
    // whatever the previous case drew.
    TerminalTextPresenter presenter(colour_case.capabilities);
    ScreenModel model(80, 25);
    const VideoState video = PageOf('x', colour_case.attribute);
    PresentInto(presenter, video, model, {80, 25});
    EXPECT_EQ(model.At(40, 12).foreground, colour_case.foreground) << colour_case.name;
    EXPECT_EQ(model.At(40, 12).background, colour_case.background) << colour_case.name;
    // Bit 7 is clear in all the attributes above, so no case may blink.
    EXPECT_FALSE(model.At(40, 12).blink) << colour_case.name;
  }
}

TEST(TerminalTextPresenter, FirstPresentPaintsTheWholePageAndPlacesTheCursor) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(100, 30);
  VideoState video = PageOf(' ', 0x5E);
  WriteAt(video, 1, 2, "Welcome", 0x5E);
  video.cursor_column = 45;
  video.cursor_row = 14;
  EXPECT_TRUE(PresentInto(presenter, video, model, {100, 30}));
  ExpectModelShowsPage(model, video);
  EXPECT_EQ(model.CursorColumn(), 45);
  EXPECT_EQ(model.CursorRow(), 14);
  EXPECT_TRUE(model.CursorVisible());
  // Cells beyond the page are left blank, not coloured.
  EXPECT_EQ(model.At(90, 27).background, TerminalColour{});
}

TEST(TerminalTextPresenter, OnlyChangedCellsAreWritten) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(80, 25);
  VideoState video = PageOf(' ', 0x07);
  PresentInto(presenter, video, model, {80, 25});

  // The first cell, the last cell, a run in the middle of a row and a run that ends at the right
  // edge.
  const struct {
    int column, row;
    const char* text;
  } changes[] = {{0, 0, "A"}, {79, 24, "Z"}, {10, 5, "hello"}, {75, 12, "edge!"}};
  for (const auto& change : changes) {
    // Only the counters are reset. The page and the model carry over, so the comparison at the end
    // of each pass also proves that earlier changes are still on the screen.
    model.ResetCounters();
    WriteAt(video, change.column, change.row, change.text, 0x1B);
    EXPECT_TRUE(PresentInto(presenter, video, model, {80, 25}));
    EXPECT_EQ(model.CharactersWritten(), static_cast<int>(std::string(change.text).size())) << change.text;
    ExpectModelShowsPage(model, video);
  }
}

TEST(TerminalTextPresenter, NothingChangedWritesNothing) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(80, 25);
  VideoState video = PageOf('.', 0x07);
  PresentInto(presenter, video, model, {80, 25});
  // This repeat keeps the same generation, while the one below raises it over equal cells; both
  // must report that nothing was written.
  EXPECT_FALSE(PresentInto(presenter, video, model, {80, 25}));
  // A rewrite with the same contents is no change either.
  WriteAt(video, 3, 3, "..", 0x07);
  EXPECT_FALSE(PresentInto(presenter, video, model, {80, 25}));
}

TEST(TerminalTextPresenter, CursorMoveAloneWritesNoCharacter) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(80, 25);
  VideoState video = PageOf(' ', 0x07);
  PresentInto(presenter, video, model, {80, 25});
  model.ResetCounters();
  video.cursor_column = 0;
  video.cursor_row = 5;
  // The cursor is set without WriteAt, so the test has to raise the generation itself.
  ++video.text_generation;
  EXPECT_TRUE(PresentInto(presenter, video, model, {80, 25}));
  EXPECT_EQ(model.CharactersWritten(), 0);
  EXPECT_EQ(model.CursorRow(), 5);
  EXPECT_EQ(model.CursorColumn(), 0);
}

TEST(TerminalTextPresenter, BlinkBitShowsAsBlinkOnThoseCellsOnly) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(80, 25);
  VideoState video = PageOf(' ', 0x07);
  WriteAt(video, 0, 3, " I'm glad", 0x1B);
  // 0x9B is 0x1B with bit 7 set. The nine characters before it fill columns 0 to 8, so only
  // columns 9 and 10 blink, the second of them a space; the "x" at column 11 shows that blinking
  // is switched off again.
  WriteAt(video, 9, 3, "! ", 0x9B);
  WriteAt(video, 11, 3, "x", 0x1B);
  PresentInto(presenter, video, model, {80, 25});
  for (int column = 0; column < 12; ++column) {
    EXPECT_EQ(model.At(column, 3).blink, column == 9 || column == 10) << column;
  }
}

TEST(TerminalTextPresenter, CodePageCharactersAsUtf8OrAscii) {
  const struct {
    uint8_t character;
    bool utf8;
    const char* glyph;
  } cases[] = {
      {'A', true, "A"},       {'A', false, "A"},      {'~', false, "~"},      {0xB0, true, "\u2591"},
      {0xC9, true, "\u2554"}, {0xDB, true, "\u2588"}, {0x82, true, "\u00e9"}, {0xB0, false, "?"},
      {0x00, false, " "},     {0x03, true, "\u2665"},
  };
  for (const auto& glyph_case : cases) {
    TerminalTextPresenter presenter(TerminalCapabilities{ColourDepth::kTrueColour, glyph_case.utf8});
    ScreenModel model(80, 25);
    VideoState video = PageOf(' ', 0x07);
    // Set before the first present, so no generation change is needed.
    video.CellAt(5, 5).character = glyph_case.character;
    PresentInto(presenter, video, model, {80, 25});
    // The conversion to int makes a failure print the character's code instead of a raw byte.
    EXPECT_EQ(model.At(5, 5).glyph, glyph_case.glyph) << int{glyph_case.character};
  }
}

TEST(TerminalTextPresenter, SmallTerminalGetsTheRequestThenTheWholePageWhenItFits) {
  // The first two sizes miss the 80 by 25 page by a single column or a single row; the last has
  // room for one character of the request.
  const TerminalSize small_sizes[] = {{79, 25}, {80, 24}, {40, 10}, {10, 3}, {1, 1}};
  for (const TerminalSize small : small_sizes) {
    TerminalTextPresenter presenter(kTrueColourUtf8);
    VideoState video = PageOf('#', 0x5E);
    ScreenModel small_model(small.columns, small.rows);
    PresentInto(presenter, video, small_model, small);
    const std::string middle_row = small_model.RowText(small.rows / 2);
    const std::string request = platform::kEnlargeRequest;
    // A terminal narrower than the request must show as much of its beginning as fits, so ten
    // columns expect at most its first ten characters.
    EXPECT_NE(middle_row.find(request.substr(0, std::min<size_t>(request.size(), small.columns))), std::string::npos)
        << small.columns << "x" << small.rows << ": " << middle_row;
    // The page must not be drawn in part behind the request.
    EXPECT_EQ(small_model.RowText(0).find('#'), std::string::npos);

    // Grown again: the page comes back whole, the request leaves no trace.
    ScreenModel large_model(100, 30);
    large_model.Apply(std::string(200, 'S'));  // stale cells from before
    large_model.ResetCounters();
    // The page itself has not changed since the small present, so the new size alone has to bring
    // about a full repaint.
    EXPECT_TRUE(PresentInto(presenter, video, large_model, {100, 30}));
    ExpectModelShowsPage(large_model, video);
    for (int row = 0; row < 30; ++row) {
      EXPECT_EQ(large_model.RowText(row).find('S'), std::string::npos) << row;
      EXPECT_EQ(large_model.RowText(row).find("enlarge"), std::string::npos) << row;
    }
  }
}

TEST(TerminalTextPresenter, SameSmallSizeAgainWritesNothing) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(40, 10);
  VideoState video = PageOf('#', 0x5E);
  PresentInto(presenter, video, model, {40, 10});
  // The request, like the page, is not sent again while the size and contents stay the same.
  EXPECT_FALSE(PresentInto(presenter, video, model, {40, 10}));
}

TEST(TerminalTextPresenter, ClippedPageOnASmallTerminalStaysInside) {
  TerminalTextPresenter presenter(kTrueColourUtf8);
  ScreenModel model(30, 8);
  VideoState video = PageOf('#', 0x5E);
  video.cursor_column = 45;
  video.cursor_row = 14;
  std::string out;
  // Called directly because PresentInto does not pass the last argument. With it true, a terminal
  // that is too small gets the part of the page that fits instead of the request.
  presenter.Present(video, {30, 8}, out, true);
  model.Apply(out);
  EXPECT_EQ(model.WritesOffScreen(), 0);
  EXPECT_EQ(model.RowText(7), std::string(30, '#'));
  // The cursor at column 45, row 14 lies outside 30 by 8, so it is held at the last column and
  // row, 29 and 7 counting from zero.
  EXPECT_EQ(model.CursorRow(), 7);
  EXPECT_EQ(model.CursorColumn(), 29);
}

}  // namespace
