// Which terminals get which colours, and the colour conversions themselves.
#include <gtest/gtest.h>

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

}  // namespace
