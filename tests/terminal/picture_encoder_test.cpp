// The picture encoder on a model terminal: which block glyph it takes after
// which colours, how it moves over unchanged cells, and that whatever it
// chooses, the terminal shows the picture it was given.
#include "platform/display/terminal/picture_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/display/terminal/colour_mapping.h"
#include "tests/terminal/screen_model.h"

namespace {

using platform::AnsiOutput;
using platform::CellPictureLayout;
using platform::ColourOfCode;
using platform::GraphicsEncoding;
using platform::PictureCell;
using platform::PictureEncoder;
using terminal_testing::CellHalves;
using terminal_testing::ScreenModel;

// Bright components are all 0xAA, so the weights in Brightness alone order these colours: blue 114
// * 170 = 19380, red 299 * 170 = 50830, green 587 * 170 = 99790.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xAA0000;
constexpr uint32_t kGreen = 0x00AA00;
constexpr uint32_t kBlue = 0x0000AA;

// The picture starts at column 1, row 1, counted from 0, so a blank column and row lie before it
// and a position that left out the offset would show. All of it is visible until a test lowers
// visible_columns or visible_rows.
CellPictureLayout LayoutOf(int columns, int rows, bool half_blocks = true, bool true_colour = true) {
  CellPictureLayout layout;
  layout.left_column = 1;
  layout.top_row = 1;
  layout.columns = layout.visible_columns = columns;
  layout.rows = layout.visible_rows = rows;
  // The picture ends at the terminal's last column, where the cursor's place after a write is not known.
  layout.terminal_columns = columns + 1;
  layout.half_blocks = half_blocks;
  layout.true_colour = true_colour;
  return layout;
}

// Black as the layout's colours code it: 24 bits, or the 256-colour entry 16.
uint32_t BlackCode(const CellPictureLayout& layout) { return layout.true_colour ? kBlack : 16; }

// A model terminal erased in black, as the presenter leaves it before the first frame.
ScreenModel BlackModel(const CellPictureLayout& layout) {
  // One spare row stays above the picture and one below: an 8 x 2 picture from LayoutOf gets a
  // model of 9 columns by 4 rows.
  ScreenModel model(layout.terminal_columns, layout.top_row + layout.rows + 1);
  std::string out;
  AnsiOutput output(out);
  output.ResetAttributes();
  // The background has to be set before the erase, which fills the screen with the colour then in
  // force; the tests start `shown` at this same black.
  output.SetBackground(ColourOfCode(BlackCode(layout), layout.true_colour));
  output.EraseScreen();
  model.Apply(out);
  return model;
}

// Encodes the change from `shown` to `cells` into `model`; returns the bytes sent.
std::string EncodeInto(const CellPictureLayout& layout, GraphicsEncoding encoding,
                       const std::vector<PictureCell>& cells, std::vector<PictureCell>& shown, ScreenModel& model) {
  std::string out;
  AnsiOutput output(out);
  // Encoder and output are new on each call, so only `shown` and the model carry over from one
  // frame to the next. `shown` goes in as the picture on the screen and comes out as the one just
  // sent.
  PictureEncoder().Encode(layout, encoding, cells, shown, output);
  model.Apply(out);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(model.WritesOffScreen(), 0);
  return out;
}

// Compares the colours of the two halves, not glyphs, so each choice of glyph that looks the same
// passes. A mismatch ends only this function; a caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void ExpectModelShows(const ScreenModel& model, const CellPictureLayout& layout,
                      const std::vector<PictureCell>& cells) {
  for (int row = 0; row < layout.visible_rows; ++row) {
    for (int column = 0; column < layout.visible_columns; ++column) {
      // The stride is the full width even when fewer columns are visible: with 8 columns, row 1,
      // column 2 is cell 10.
      const PictureCell& cell = cells[static_cast<size_t>(row) * layout.columns + column];
      const CellHalves expected{ColourOfCode(cell.upper, layout.true_colour),
                                ColourOfCode(cell.lower, layout.true_colour)};
      ASSERT_TRUE(model.HalvesAt(layout.left_column + column, layout.top_row + row) == expected)
          << "cell " << column << "," << row;
    }
  }
}

// Luma weights in thousandths keep the sum in whole numbers; white gives 255000, far inside 32
// bits. An indexed colour is first looked up as red, green and blue.
uint32_t Brightness(const platform::TerminalColour& colour) {
  const platform::Rgb rgb = colour.kind == platform::TerminalColour::Kind::kIndexed
                                ? platform::Xterm256Colour(colour.index)
                                : platform::Rgb{colour.red, colour.green, colour.blue};
  return 299u * rgb.red + 587u * rgb.green + 114u * rgb.blue;
}

// Some terminals leave a pixel row at a block glyph's edge partly to the background: it must never be brighter.
void ExpectNoBrighterBackgroundUnderBlocks(const ScreenModel& model, const CellPictureLayout& layout) {
  for (int row = 0; row < layout.visible_rows; ++row) {
    for (int column = 0; column < layout.visible_columns; ++column) {
      const terminal_testing::ModelCell& cell = model.At(layout.left_column + column, layout.top_row + row);
      // A space shows nothing of its foreground, which may be any colour left in force, so there
      // is nothing to compare.
      if (cell.glyph == " ") continue;
      if (Brightness(cell.background) > Brightness(cell.foreground)) {
        ADD_FAILURE() << "brighter background under " << cell.glyph << " at " << column << "," << row;
        // One report per picture is enough: the first offending cell ends the check. Equal
        // brightness passes.
        return;
      }
    }
  }
}

// How many sequences of the kind that ends in `final_byte` (m: colours, H: cursor position, C: cursor forward).
int SequencesEndingIn(const std::string& bytes, char final_byte) {
  int count = 0;
  // Parameters lie below 0x40, so the first byte from 0x40 to 0x7E ends the sequence. One that
  // sets foreground and background together, ending in a single m, counts once; one cut off at the
  // end of the bytes counts as none.
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    count += end < bytes.size() && bytes[end] == final_byte;
  }
  return count;
}

// Each case is one row on a black terminal, and none of its cells is black, so all of them must be
// written. The count of colour changes proves the order: green over red, blue, green over red
// would need three changes from left to right, but two when the third cell is written before the
// second.
TEST(PictureEncoder, TakesTheGlyphThatReusesTheColoursInForce) {
  const struct {
    const char* name;
    std::vector<PictureCell> cells;
    bool half_blocks;
    std::string glyphs;
    int colour_changes;
  } cases[] = {
      // By brightness: blue < red < green.
      {"two colours: the brighter in front, as the upper half block when it is above",
       {{kGreen, kRed}},
       true,
       "\u2580",
       1},
      {"two colours: the brighter in front, as the lower half block when it is below",
       {{kRed, kGreen}},
       true,
       "\u2584",
       1},
      {"the colours in force, the other way up: the other half block, no colour change",
       {{kGreen, kRed}, {kRed, kGreen}},
       true,
       "\u2580\u2584",
       1},
      {"one colour, the background in force: a space", {{kGreen, kRed}, {kRed, kRed}}, true, "\u2580 ", 1},
      {"one colour, the foreground in force on a darker background: a full block",
       {{kGreen, kRed}, {kGreen, kGreen}},
       true,
       "\u2580\u2588",
       1},
      {"one new colour: a space in it, one byte rather than three",
       {{kGreen, kBlue}, {kRed, kRed}},
       true,
       "\u2580 ",
       2},
      {"a cell in the colours in force is written next, even further on",
       {{kGreen, kRed}, {kBlue, kBlue}, {kGreen, kRed}},
       true,
       "\u2580 \u2580",
       2},
      {"without block glyphs: spaces, the cells of one colour one after the other",
       {{kRed, kRed}, {kGreen, kGreen}, {kGreen, kGreen}, {kRed, kRed}},
       false,
       "    ",
       2},
  };
  for (const auto& glyph_case : cases) {
    SCOPED_TRACE(glyph_case.name);
    const int columns = static_cast<int>(glyph_case.cells.size());
    CellPictureLayout layout = LayoutOf(columns, 1, glyph_case.half_blocks);
    // Two free columns after the picture keep it off the terminal's last column, so the cursor's
    // place is known after each cell.
    layout.terminal_columns = columns + 3;
    ScreenModel model = BlackModel(layout);
    std::vector<PictureCell> shown(glyph_case.cells.size(), PictureCell{kBlack, kBlack});
    const std::string bytes = EncodeInto(layout, GraphicsEncoding::kFewestBytes, glyph_case.cells, shown, model);
    ExpectModelShows(model, layout, glyph_case.cells);
    // The leading space is column 0, outside the picture. Lengths are in bytes of UTF-8: a half
    // block and a space make 4, so 5 bytes are compared.
    EXPECT_EQ(model.RowText(1).substr(0, 1 + glyph_case.glyphs.size()), " " + glyph_case.glyphs);
    EXPECT_EQ(SequencesEndingIn(bytes, 'm'), glyph_case.colour_changes) << bytes;
    // The encoder must record what it sent, because the next frame is compared with it.
    EXPECT_EQ(shown, glyph_case.cells);
  }
}

TEST(PictureEncoder, MovesOverUnchangedCellsTheShortestWay) {
  const PictureCell black{kBlack, kBlack};
  const PictureCell lit{kRed, kBlack};
  const PictureCell mixed{kGreen, kBlue};
  // The expected moves follow from byte counts: a cursor-forward takes at least three bytes, so
  // one space is cheaper, while five spaces cost five bytes against four for ESC [ 5 C. The first
  // position in each case brings the cursor to the first changed cell.
  const struct {
    const char* name;
    std::vector<PictureCell> before, after;  // two rows of eight
    int positions, forwards, characters;
  } cases[] = {
      {"one black cell between: written again as a space, shorter than a move",
       std::vector<PictureCell>(16, black),
       {lit, black, lit, black, black, black, black, black, black, black, black, black, black, black, black, black},
       1,
       0,
       3},
      {"five black cells between: one cursor-forward",
       std::vector<PictureCell>(16, black),
       {lit, black, black, black, black, black, lit, black, black, black, black, black, black, black, black, black},
       1,
       1,
       2},
      {"a cell that needs other colours between: cursor-forward even over one",
       {black, mixed, black, black, black, black, black, black, black, black, black, black, black, black, black, black},
       {lit, mixed, lit, black, black, black, black, black, black, black, black, black, black, black, black, black},
       1,
       1,
       2},
      {"a change on the next row: a position, also after the last column",
       std::vector<PictureCell>(16, black),
       {black, black, black, black, black, black, black, lit, black, black, lit, black, black, black, black, black},
       2,
       0,
       2},
  };
  for (const auto& move_case : cases) {
    SCOPED_TRACE(move_case.name);
    const CellPictureLayout layout = LayoutOf(8, 2);
    ScreenModel model = BlackModel(layout);
    std::vector<PictureCell> shown(16, black);
    // Brings the model and `shown` to the `before` picture; the counters are then reset so that
    // only the change to `after` is counted.
    EncodeInto(layout, GraphicsEncoding::kFewestBytes, move_case.before, shown, model);
    model.ResetCounters();
    const std::string bytes = EncodeInto(layout, GraphicsEncoding::kFewestBytes, move_case.after, shown, model);
    ExpectModelShows(model, layout, move_case.after);
    EXPECT_EQ(SequencesEndingIn(bytes, 'H'), move_case.positions) << bytes;
    EXPECT_EQ(SequencesEndingIn(bytes, 'C'), move_case.forwards) << bytes;
    EXPECT_EQ(model.CharactersWritten(), move_case.characters) << bytes;
  }
}

TEST(PictureEncoder, AnyChangeOfAnyPictureShowsExactlyInBothEncodings) {
  // The fixed seed lets a failing trial number come back with the same picture when the same build
  // runs again.
  std::mt19937 random(2024);
  for (int trial = 0; trial < 400; ++trial) {
    // The remainders mix the settings: of every eight trials, 3 and 7 do without block glyphs, the
    // odd ones use 256 colours, and 6 and 7 take the other encoding.
    const bool half_blocks = trial % 4 != 3;
    const bool true_colour = trial % 2 == 0;
    const GraphicsEncoding encoding =
        trial % 8 < 6 ? GraphicsEncoding::kFewestBytes : GraphicsEncoding::kUpperHalfBlocks;
    CellPictureLayout layout =
        LayoutOf(1 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 6), half_blocks, true_colour);
    layout.left_column = static_cast<int>(random() % 3);
    // In about half the trials the picture ends at the terminal's last column, in the others one
    // column before it. This replaces the width LayoutOf gave, which did not know the new left
    // column.
    layout.terminal_columns = layout.left_column + layout.columns + static_cast<int>(random() % 2);
    // Cut off by a small terminal at times: only the visible part is written.
    if (trial % 5 == 0) layout.visible_columns = 1 + static_cast<int>(random() % layout.columns);
    if (trial % 7 == 0) layout.visible_rows = 1 + static_cast<int>(random() % layout.rows);
    SCOPED_TRACE("trial " + std::to_string(trial));

    // Few colours, so that cells often share one with the colours in force: with 256 colours the fixed entries
    // nearest to them (the first 16 have no known colour).
    const uint32_t true_colours[] = {kBlack, kRed, kGreen, kBlue, 0xFFFF55u};
    // Same order as the list above and also five long, as random_cell picks from either with the
    // same index range.
    const uint32_t indexed_colours[] = {16, 124, 34, 19, 227};
    const uint32_t* colours = true_colour ? true_colours : indexed_colours;
    auto random_cell = [&] {
      const uint32_t upper = colours[random() % 5];
      // Without half blocks a cell can show one colour only, so both halves must match. With them,
      // 1/3 + 2/3 * 1/5 = 7/15 of the cells still come out in one colour, which keeps spaces and
      // full blocks in play.
      return PictureCell{upper, half_blocks && random() % 3 != 0 ? colours[random() % 5] : upper};
    };
    const size_t cell_count = static_cast<size_t>(layout.columns) * layout.rows;
    std::vector<PictureCell> cells(cell_count);
    for (PictureCell& cell : cells) cell = random_cell();
    ScreenModel model = BlackModel(layout);
    // Black must be in the layout's own code, 16 with 256 colours, or `shown` would not describe
    // the erased screen.
    std::vector<PictureCell> shown(cell_count, PictureCell{BlackCode(layout), BlackCode(layout)});
    for (int frame = 0; frame < 3; ++frame) {
      EncodeInto(layout, encoding, cells, shown, model);
      // Stops the test at the first wrong frame; later frames build on it and would only repeat
      // the failure.
      ASSERT_NO_FATAL_FAILURE(ExpectModelShows(model, layout, cells));
      // Asked of this encoding alone: a glyph that always put the upper colour in front would
      // break the rule wherever the lower one is brighter.
      if (encoding == GraphicsEncoding::kFewestBytes) ExpectNoBrighterBackgroundUnderBlocks(model, layout);
      for (PictureCell& cell : cells) {
        // About a third of the cells are drawn anew, possibly in the same colours, so the next
        // frame has unchanged gaps to move over.
        if (random() % 3 == 0) cell = random_cell();
      }
    }
  }
}

}  // namespace
