// What is asked of which terminal, which terminals get which colours and keyboard modes, and the colour
// conversions themselves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/terminal/colour_mapping.h"
#include "platform/display/terminal/terminal_capabilities.h"
#include "platform/display/terminal/terminfo_lookup.h"

namespace {

using platform::ColourDepth;
using platform::ModeState;
using platform::TerminalAnswers;
using platform::TerminalEnvironment;
using platform::TerminalQuestions;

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
      {"vte-256color", "", "", ColourDepth::kIndexed256, false},
      {"xterm-16color", "", "C.UTF-8", ColourDepth::kSixteen, true},
      {"linux", "", "C.UTF-8", ColourDepth::kSixteen, true},
      {"vt100", "", "C", ColourDepth::kSixteen, false},
      {"xterm-color", "", "C", ColourDepth::kSixteen, false},
      {"dumb", "", "C", ColourDepth::kSixteen, false},
      {"", "", "", ColourDepth::kSixteen, false},
      {"linux", "truecolor", "C", ColourDepth::kTrueColour, false},
  };
  for (const auto& judged : cases) {
    const auto capabilities =
        platform::JudgeCapabilities(TerminalEnvironment{judged.term, judged.colour_term, judged.locale});
    EXPECT_EQ(capabilities.colour_depth, judged.depth) << judged.term << " / " << judged.colour_term;
    EXPECT_EQ(capabilities.utf8, judged.utf8) << judged.locale;
    // Without answers nothing is known of the modes.
    EXPECT_FALSE(capabilities.synchronized_output);
    EXPECT_FALSE(capabilities.set_meta_sends_escape || capabilities.set_alt_sends_escape);
    EXPECT_FALSE(capabilities.alt_sets_eighth_bit);
  }
}

TEST(TerminalCapabilities, TerminfoWithRgbCountsAsDirectColour) {
  TerminalEnvironment environment{"xterm-256color", "", "C.UTF-8"};
  environment.terminfo_direct_colour = true;
  EXPECT_EQ(platform::JudgeCapabilities(environment).colour_depth, ColourDepth::kTrueColour);
  // Debian's ncurses-base and ncurses-term: xterm-direct has RGB, xterm-256color has not.
  EXPECT_TRUE(platform::TerminfoHasDirectColour("xterm-direct"));
  EXPECT_FALSE(platform::TerminfoHasDirectColour("xterm-256color"));
  EXPECT_FALSE(platform::TerminfoHasDirectColour("no-such-terminal"));
  EXPECT_FALSE(platform::TerminfoHasDirectColour(""));
}

TEST(TerminalCapabilities, AnswersAddDirectColourUtf8AndModesToWhatTheNameAllows) {
  TerminalAnswers xterm;  // Debian's xterm as it comes, in a UTF-8 locale of its own
  xterm.direct_colour = true;
  xterm.utf8 = true;
  xterm.synchronized_output = ModeState::kNotRecognized;
  xterm.meta_sends_escape = ModeState::kReset;
  xterm.alt_sends_escape = ModeState::kReset;
  xterm.eight_bit_meta = ModeState::kSet;
  xterm.complete = true;
  TerminalAnswers latin1_xterm = xterm;  // the same xterm in a Latin-1 locale
  latin1_xterm.utf8 = false;
  TerminalAnswers latin1_without_escape_for_meta = latin1_xterm;  // one that knows 1034 and not 1036
  latin1_without_escape_for_meta.meta_sends_escape = ModeState::kNotRecognized;
  latin1_without_escape_for_meta.alt_sends_escape = ModeState::kNotRecognized;
  TerminalAnswers meta_escape_already_on = latin1_without_escape_for_meta;
  meta_escape_already_on.meta_sends_escape = ModeState::kSet;
  TerminalAnswers synchronizing;  // e.g. kitty or foot
  synchronizing.synchronized_output = ModeState::kReset;
  synchronizing.complete = true;
  TerminalAnswers nothing;

  const struct {
    const char* name;
    const char* term;
    const char* locale;
    TerminalAnswers answers;
    ColourDepth depth;
    bool utf8;
    bool synchronized_output;
    bool set_escape_for_alt;
    bool alt_sets_eighth_bit;
  } cases[] = {
      {"xterm", "xterm-256color", "C", xterm, ColourDepth::kTrueColour, true, false, true, false},
      {"xterm in Latin-1", "xterm-256color", "C", latin1_xterm, ColourDepth::kTrueColour, false, false, true, false},
      {"eight-bit meta only", "xterm-256color", "C", latin1_without_escape_for_meta, ColourDepth::kTrueColour, false,
       false, false, true},
      {"eight-bit meta in UTF-8", "xterm-256color", "C.UTF-8", latin1_without_escape_for_meta, ColourDepth::kTrueColour,
       true, false, false, false},
      {"escape for meta already on", "xterm-256color", "C", meta_escape_already_on, ColourDepth::kTrueColour, false,
       false, false, false},
      {"synchronizing", "xterm-kitty", "C.UTF-8", synchronizing, ColourDepth::kIndexed256, true, true, false, false},
      // A name with fewer colours keeps them whatever the answers.
      {"xterm-16color", "xterm-16color", "C", xterm, ColourDepth::kSixteen, true, false, true, false},
      {"no answers", "xterm-256color", "C", nothing, ColourDepth::kIndexed256, false, false, false, false},
      // The locale's UTF-8 stands even if the character seemed to take two columns.
      {"UTF-8 locale", "xterm-256color", "en_GB.UTF-8", latin1_xterm, ColourDepth::kTrueColour, true, false, true,
       false},
  };
  for (const auto& judged : cases) {
    SCOPED_TRACE(judged.name);
    const auto capabilities =
        platform::JudgeCapabilities(TerminalEnvironment{judged.term, "", judged.locale}, judged.answers);
    EXPECT_EQ(capabilities.colour_depth, judged.depth);
    EXPECT_EQ(capabilities.utf8, judged.utf8);
    EXPECT_EQ(capabilities.synchronized_output, judged.synchronized_output);
    EXPECT_EQ(capabilities.set_meta_sends_escape, judged.set_escape_for_alt);
    EXPECT_EQ(capabilities.set_alt_sends_escape, judged.set_escape_for_alt);
    EXPECT_EQ(capabilities.alt_sets_eighth_bit, judged.alt_sets_eighth_bit);
  }
}

TEST(TerminalCapabilities, OnlyWhatTheEnvironmentLeavesOpenIsAsked) {
  const struct {
    const char* term;
    const char* colour_term;
    const char* locale;
    bool direct_colour;
    bool modes;
    bool utf8;
  } cases[] = {
      {"xterm-256color", "", "C", true, true, true},
      {"xterm-256color", "truecolor", "C.UTF-8", false, true, false},
      {"xterm-direct", "", "POSIX", false, true, true},
      {"tmux-256color", "", "en_US.UTF-8", true, true, false},
      // GNU screen would pass the capability queries on to the terminal outside it.
      {"screen-256color", "", "en_US.UTF-8", false, true, false},
      // st reports every DECRQM on its standard error; DCS strings it passes over in silence.
      {"st-256color", "", "C", true, false, true},
      {"stterm-256color", "", "C", true, false, true},
      // Fewer colours by name: no question about 24 bits.
      {"xterm-16color", "", "C", false, true, true},
      // Consoles and DEC terminals would show what they do not know.
      {"linux", "", "C", false, false, true},
      {"vt220", "", "C.UTF-8", false, false, false},
      {"dumb", "", "C", false, false, false},
      {"", "", "", false, false, false},
  };
  for (const auto& asked : cases) {
    const TerminalQuestions questions =
        platform::QuestionsFor(TerminalEnvironment{asked.term, asked.colour_term, asked.locale});
    EXPECT_EQ(questions.direct_colour, asked.direct_colour) << asked.term << " " << asked.colour_term;
    EXPECT_EQ(questions.modes, asked.modes) << asked.term;
    EXPECT_EQ(questions.utf8, asked.utf8) << asked.term << " " << asked.locale;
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
