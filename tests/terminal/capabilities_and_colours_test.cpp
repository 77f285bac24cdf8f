// Which terminals get which colours, and the colour conversions themselves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/terminal/colour_mapping.h"
#include "platform/display/terminal/terminal_capabilities.h"

namespace {

using platform::ColourDepth;

TEST(TerminalCapabilities, ColourDepthAndUtf8FromTheEnvironment) {
  const struct {
    const char* term;
    const char* colour_term;
    const char* locale;
    ColourDepth depth;
    bool utf8;
  } cases[] = {
      {"xterm-256color", "truecolor", "C.UTF-8", ColourDepth::kTrueColour, true},
      {"tmux-256color", "24bit", "en_US.utf8", ColourDepth::kTrueColour, true},
      {"xterm-256color", "", "C.UTF-8", ColourDepth::kIndexed256, true},
      {"screen-256color", "", "POSIX", ColourDepth::kIndexed256, false},
      {"xterm", "", "de_DE.UTF-8", ColourDepth::kIndexed256, true},
      {"xterm-direct", "", "", ColourDepth::kTrueColour, false},
      {"xterm-16color", "", "C.UTF-8", ColourDepth::kSixteen, true},
      {"linux", "", "C.UTF-8", ColourDepth::kSixteen, true},
      {"vt100", "", "C", ColourDepth::kSixteen, false},
      {"xterm-color", "", "C", ColourDepth::kSixteen, false},
      {"dumb", "", "C", ColourDepth::kSixteen, false},
      {"", "", "", ColourDepth::kSixteen, false},
      {"linux", "truecolor", "C", ColourDepth::kTrueColour, false},
  };
  for (const auto& judged : cases) {
    const auto capabilities = platform::JudgeCapabilities(judged.term, judged.colour_term, judged.locale);
    EXPECT_EQ(capabilities.colour_depth, judged.depth) << judged.term << " / " << judged.colour_term;
    EXPECT_EQ(capabilities.utf8, judged.utf8) << judged.locale;
  }
}

TEST(ColourMapping, PcColoursInAnsiOrder) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc_colour = 0; pc_colour < 16; ++pc_colour) {
    EXPECT_EQ(platform::AnsiColourForPcColour(pc_colour), expected[pc_colour]) << pc_colour;
  }
}

TEST(ColourMapping, NearestXtermEntries) {
  const struct {
    platform::Rgb colour;
    int index;
  } cases[] = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},        {{0, 255, 0}, 46},   {{0, 0, 255}, 21},
      {{128, 128, 128}, 244}, {{95, 135, 175}, 67},   {{0xAA, 0x00, 0xAA}, 127}, {{10, 10, 10}, 232},
  };
  for (const auto& nearest : cases) {
    EXPECT_EQ(platform::NearestXterm256Index(nearest.colour), nearest.index)
        << int{nearest.colour.red} << "," << int{nearest.colour.green} << "," << int{nearest.colour.blue};
  }
}

TEST(ColourMapping, XtermEntriesAreTheCubeThenTheGreyRamp) {
  const struct {
    int index;
    platform::Rgb colour;
  } cases[] = {
      {16, {0, 0, 0}},       {21, {0, 0, 255}},      {127, {175, 0, 175}}, {130, {175, 95, 0}},
      {227, {255, 255, 95}}, {231, {255, 255, 255}}, {232, {8, 8, 8}},     {255, {238, 238, 238}},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(platform::Xterm256Colour(entry.index), entry.colour) << entry.index;
  }
  // Every entry is its own nearest: no two entries share a colour, and the search finds an exact match.
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(platform::NearestXterm256Index(platform::Xterm256Colour(index)), index) << index;
  }
}

TEST(ColourMapping, VgaTextColoursInTheirNearestFixedEntries) {
  // Each within 10 levels of the VGA colour on every axis: AA to AF, 55 to 5F, and the greys 55 and AA to the ramp's
  // 58 and A8, nearer than the cube's 5F and AF.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc_colour = 0; pc_colour < 16; ++pc_colour) {
    EXPECT_EQ(platform::NearestXterm256IndexForPcColour(pc_colour), expected[pc_colour]) << pc_colour;
    const platform::Rgb vga = platform::VgaTextColour(pc_colour);
    const platform::Rgb entry = platform::Xterm256Colour(expected[pc_colour]);
    EXPECT_LE(std::abs(vga.red - entry.red), 10) << pc_colour;
    EXPECT_LE(std::abs(vga.green - entry.green), 10) << pc_colour;
    EXPECT_LE(std::abs(vga.blue - entry.blue), 10) << pc_colour;
  }
}

TEST(ColourMapping, NearestAsTheEyeSeesItKeepsTheHue) {
  // Nearest by levels alone these would turn grey or greyish; in Lab they keep their hue.
  const struct {
    platform::Rgb colour;
    int index;
  } cases[] = {
      {{60, 0, 60}, 53},    // a dim purple: 5F005F, not the grey 262626
      {{48, 93, 150}, 25},  // a steel blue: 005FAF, not the greyish 5F5F87
  };
  for (const auto& nearest : cases) {
    EXPECT_EQ(platform::NearestXterm256Index(nearest.colour), nearest.index)
        << int{nearest.colour.red} << "," << int{nearest.colour.green} << "," << int{nearest.colour.blue};
  }
}

}  // namespace
