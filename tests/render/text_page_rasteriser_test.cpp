// The text mode's cells, 9th column, blink and cursor as drawn pixels.
#include "platform/display/render/text_page_rasteriser.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/render/vga_font.h"

namespace {

using platform::CellLook;
using platform::kCellHeight;
using platform::kCellWidth;
using platform::kTextPictureWidth;

// Draws single text cells into an indexed picture and reads the pixels back. LookOfCell first
// turns a character, its attribute, the blink phases and the cursor flag into a CellLook, and
// RasteriseCell then draws that look at a column and row. PhasesAt and NextPhaseChangeNs supply
// the phases from elapsed time and are tested on their own. The picture starts filled with 0xEE,
// which is no text colour, so untouched pixels can be told from drawn ones.
struct Picture {
  std::vector<uint8_t> pixels =
      std::vector<uint8_t>(static_cast<size_t>(platform::kTextPictureWidth) * platform::kTextPictureHeight, 0xEE);
  uint8_t At(int column, int row, int x, int scan_line) const {
    return pixels[static_cast<size_t>(row * kCellHeight + scan_line) * kTextPictureWidth + column * kCellWidth + x];
  }
};

CellLook Look(uint8_t character, uint8_t attribute, bool blinking_shown = true, bool cursor = false,
              bool cursor_shown = true) {
  // The defaults describe a steady cell without a cursor, in the phase that shows everything. A
  // test therefore names only the flags it is about.
  return platform::LookOfCell(platform::TextCell{character, attribute}, {blinking_shown, cursor_shown}, cursor);
}

TEST(TextPageRasteriser, GlyphPixelsTakeTheCharacterColourAndTheRestTheBackground) {
  Picture picture;
  // Yellow on magenta 'A' at column 3 of row 2, white on blue 'W' at the last cell.
  platform::RasteriseCell(Look('A', 0x5E), 3, 2, picture.pixels.data());
  platform::RasteriseCell(Look('W', 0x1F), 79, 24, picture.pixels.data());
  // The attribute's low four bits are the character colour and the bits above are the background:
  // 0x5E gives 14 on 5, 0x1F gives 15 on 1.
  for (const auto& [character, column, row, foreground, background] :
       {std::tuple{'A', 3, 2, 14, 5}, std::tuple{'W', 79, 24, 15, 1}}) {
    const platform::GlyphRows& glyph = platform::kVgaFont8x16[static_cast<uint8_t>(character)];
    int lit = 0;
    for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a glyph row is the leftmost pixel. Only the eight columns stored in the font
        // are compared here; the ninth has its own test.
        const bool on = glyph[scan_line] & (0x80 >> x);
        lit += on;
        EXPECT_EQ(picture.At(column, row, x, scan_line), on ? foreground : background)
            << character << " x " << x << " line " << scan_line;
      }
    }
    // Guards against a blank glyph, for which the comparison above would pass without a single
    // character pixel being drawn.
    EXPECT_GT(lit, 10) << character;
  }
  // Neighbouring cells stay untouched.
  EXPECT_EQ(picture.At(2, 2, 8, 8), 0xEE);
  EXPECT_EQ(picture.At(4, 2, 0, 8), 0xEE);
}

TEST(TextPageRasteriser, NinthColumnRepeatsTheEighthOnlyForLineDrawingCharacters) {
  struct Case {
    uint8_t character;
    bool repeats;
  };
  // VGA repeats the eighth column for characters 0xC0 to 0xDF, and both ends of that range are
  // listed. The shades 0xB1 and 0xB2 and character 0x08 lie outside it, so their ninth column
  // stays background.
  const Case cases[] = {{0xC4, true},  {0xC5, true},  {0xDB, true},  {0xDF, true}, {0xC0, true},
                        {0xB1, false}, {0xB2, false}, {0x08, false}, {0xDA, true}};
  for (const Case& test_case : cases) {
    Picture picture;
    platform::RasteriseCell(Look(test_case.character, 0x1E), 10, 5, picture.pixels.data());
    const platform::GlyphRows& glyph = platform::kVgaFont8x16[test_case.character];
    int eighth_lit = 0;
    for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
      // Bit 0 is the eighth and last pixel of the glyph row, the one that may be copied to x = 8.
      const bool eighth_on = glyph[scan_line] & 1;
      eighth_lit += eighth_on;
      const int expected = test_case.repeats && eighth_on ? 14 : 1;
      EXPECT_EQ(picture.At(10, 5, 8, scan_line), expected)
          << std::hex << int{test_case.character} << " line " << std::dec << scan_line;
    }
    EXPECT_GT(eighth_lit, 0) << "a case whose 8th column is blank proves nothing: " << std::hex
                             << int{test_case.character};
  }
}

TEST(TextPageRasteriser, HorizontalLineJoinsAcrossTheGapBetweenCells) {
  Picture picture;
  for (int column = 0; column < 3; ++column)
    platform::RasteriseCell(Look(0xC4, 0x07), column, 0, picture.pixels.data());
  int line = -1;
  for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
    // Finds the line from the drawn pixels, not from the font. If several scan lines were lit, the
    // last would be used.
    if (picture.At(0, 0, 0, scan_line) == 7) line = scan_line;
  }
  ASSERT_GE(line, 0);
  // The 27 pixels include the ninth columns at x = 8, 17 and 26, where a gap would appear if they
  // were left as background.
  for (int x = 0; x < 3 * kCellWidth; ++x) EXPECT_EQ(picture.pixels[line * kTextPictureWidth + x], 7) << x;
}

TEST(TextPageRasteriser, BlinkingCellShowsOnlyItsBackgroundInTheOffHalf) {
  Picture shown;
  Picture hidden;
  // In 0x9B the top bit asks for blinking, which leaves background 1 and character colour 11. The
  // ninth column is checked as well.
  platform::RasteriseCell(Look('!', 0x9B, true), 32, 3, shown.pixels.data());
  platform::RasteriseCell(Look('!', 0x9B, false), 32, 3, hidden.pixels.data());
  int lit = 0;
  for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
    for (int x = 0; x < kCellWidth; ++x) {
      lit += shown.At(32, 3, x, scan_line) == 11;
      EXPECT_EQ(hidden.At(32, 3, x, scan_line), 1) << x << "," << scan_line;
    }
  }
  EXPECT_GT(lit, 5);
  // A steady cell ignores the blink phase.
  EXPECT_EQ(Look('!', 0x1B, false), Look('!', 0x1B, true));
}

TEST(TextPageRasteriser, CursorIsAnUnderlineOnScanLines13And14InTheCharacterColour) {
  Picture picture;
  platform::RasteriseCell(Look(' ', 0x5E, true, true, true), 45, 14, picture.pixels.data());
  for (int scan_line = 0; scan_line < kCellHeight; ++scan_line) {
    for (int x = 0; x < kCellWidth; ++x) {
      // A space has no lit pixels, so the character colour 14 can come only from the cursor. The
      // underline spans all columns of the cell, including the ninth.
      const int expected = (scan_line == 13 || scan_line == 14) ? 14 : 5;
      EXPECT_EQ(picture.At(45, 14, x, scan_line), expected) << x << "," << scan_line;
    }
  }
  // An underline needs both the cursor in this cell and the cursor's visible phase; each of these
  // two lines takes one of them away.
  EXPECT_FALSE(Look(' ', 0x5E, true, true, false).underline);
  EXPECT_FALSE(Look(' ', 0x5E, true, false, true).underline);
}

TEST(TextPhases, FollowTheSeventyHertzFrameCounter) {
  struct Case {
    int64_t elapsed_us;
    bool blinking_shown;
    bool cursor_shown;
  };
  // Frame n starts at n / 70 s: frame 8 at 114.29 ms, 16 at 228.57 ms, 24 at 342.86 ms, 32 at 457.14 ms.
  const Case cases[] = {{0, true, true},         {114'200, true, true},   {114'300, true, false},
                        {228'500, true, false},  {228'600, false, true},  {342'800, false, true},
                        {342'900, false, false}, {457'100, false, false}, {457'200, true, true},
                        {9'600'100, true, true}, {9'714'300, true, false}};
  for (const Case& test_case : cases) {
    const platform::TextPhases phases = platform::PhasesAt(test_case.elapsed_us * 1000);
    EXPECT_EQ(phases.blinking_shown, test_case.blinking_shown) << test_case.elapsed_us;
    EXPECT_EQ(phases.cursor_shown, test_case.cursor_shown) << test_case.elapsed_us;
  }
}

TEST(TextPhases, NextChangeIsWhereThePhasesReallyChange) {
  int64_t at_ns = 0;
  for (int change = 0; change < 12; ++change) {
    // Each call starts exactly on the previous change, so the result must be strictly later or a
    // caller waiting for it would never advance. Twelve changes of 8 frames cover three full
    // cycles.
    const int64_t next_ns = platform::NextPhaseChangeNs(at_ns);
    EXPECT_GT(next_ns, at_ns);
    EXPECT_EQ(platform::PhasesAt(next_ns - 1), platform::PhasesAt(at_ns)) << change;
    EXPECT_FALSE(platform::PhasesAt(next_ns) == platform::PhasesAt(at_ns)) << change;
    // Eight frames last 114,285,714.29 ns, which is no whole number, so the rounded times may be
    // off by up to 2 ns.
    EXPECT_NEAR(static_cast<double>(next_ns - at_ns), 8e9 / 70, 2.0);
    at_ns = next_ns;
  }
}

}  // namespace
