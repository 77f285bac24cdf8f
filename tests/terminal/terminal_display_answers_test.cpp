// The terminal display's start-up queries on a pseudo-terminal whose far end
// plays a terminal: one that answers as Debian's xterm, one that answers too
// late and one that never answers. What it concludes, what it leaves on the
// screen, which keys it delivers and what it gives back.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/display/terminal/terminal_display.h"
#include "tests/terminal/pseudo_terminal.h"
#include "tests/terminal/screen_model.h"

namespace {

using platform::AnswerWaits;
using platform::ColourDepth;
using platform::TerminalDisplay;
using platform::TerminalEnvironment;
using platform::VideoState;
using terminal_testing::AnsweringTerminal;
using terminal_testing::ModelAnswers;
using terminal_testing::PseudoTerminal;
using terminal_testing::ScreenModel;

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int64_t kMs = 1'000'000;
// xterm's name, no COLORTERM, and a locale that says nothing of UTF-8: everything is asked.
const TerminalEnvironment kAskEverything{"xterm-256color", "", "C"};
// Longer than any test runs: the display takes every answer however slow the machine, for it waits only until the
// answers are complete.
constexpr AnswerWaits kHeldOpen{60'000 * kMs, 60'000 * kMs};

ModelAnswers DebianXterm() {
  ModelAnswers answers;
  answers.device_attributes = true;
  answers.rendition = true;
  answers.modes = true;
  answers.mode_states = {{2026, 0}, {1036, 2}, {1039, 2}, {1034, 1}};
  return answers;
}

// The number of times `query` was asked.
int TimesAsked(const ScreenModel& model, const std::string& query) {
  int times = 0;
  for (const std::string& asked : model.Queries()) times += asked == query;
  return times;
}

std::unique_ptr<TerminalDisplay> OpenAsking(PseudoTerminal& pty, termios& found, const AnswerWaits& waits) {
  tcgetattr(pty.TerminalFd(), &found);
  return std::make_unique<TerminalDisplay>(pty.TerminalFd(), found, kAskEverything, waits);
}

// Waits out `length_ns` on `display`, collecting keys.
void WaitFor(TerminalDisplay& display, const VideoState& video, int64_t length_ns, platform::KeyQueue& keys) {
  const int64_t deadline_ns = display.NowNs() + length_ns;
  while (display.NowNs() < deadline_ns) ASSERT_FALSE(display.WaitUntil(video, deadline_ns, keys).requested);
}

TEST(TerminalDisplayAnswers, AsksOnceAndRunsAsTheAnswersSayWithTheKeysTypedMeanwhile) {
  PseudoTerminal pty(kColumns, kRows);
  ASSERT_TRUE(pty.Ready());
  AnsweringTerminal terminal(pty, DebianXterm(), 0, kColumns, kRows);
  // Typed before the answers come: a key for the program all the same.
  terminal.Type("q");
  termios found{};
  std::unique_ptr<TerminalDisplay> display = OpenAsking(pty, found, kHeldOpen);
  const platform::TerminalCapabilities& capabilities = display->Capabilities();
  EXPECT_EQ(capabilities.colour_depth, ColourDepth::kTrueColour);
  EXPECT_TRUE(capabilities.utf8);
  EXPECT_FALSE(capabilities.synchronized_output);
  EXPECT_TRUE(capabilities.set_meta_sends_escape && capabilities.set_alt_sends_escape);

  VideoState video;
  platform::KeyQueue keys;
  WaitFor(*display, video, 40 * kMs, keys);
  terminal.CatchUp(display->OutputStatistics().bytes_written);
  EXPECT_EQ(TimesAsked(terminal.Model(), "\x1b[c"), 1);
  EXPECT_EQ(terminal.Model().PrivateMode(1036), true);
  EXPECT_EQ(terminal.Model().PrivateMode(1039), true);
  EXPECT_FALSE(terminal.Model().PrivateMode(2026).has_value()) << "brackets for a terminal that does not know them";
  ASSERT_EQ(keys.size(), 1u) << "the answers became keys, or the early key was lost";
  EXPECT_EQ(keys[0], platform::CharacterKey('q'));
  // Alt+N as the program has xterm send it now.
  keys.clear();
  pty.Type("\x1bn");
  WaitFor(*display, video, 40 * kMs, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], platform::ExtendedKey(0x31));

  display->Shutdown(video);
  terminal.CatchUp(display->OutputStatistics().bytes_written);
  EXPECT_EQ(terminal.Model().PrivateMode(1036), false) << "ESC for Meta not put back as found";
  EXPECT_EQ(terminal.Model().PrivateMode(1039), false) << "ESC for Alt not put back as found";
}

TEST(TerminalDisplayAnswers, ATerminalThatNeverAnswersShowsNothingAndGetsWhatItsNameSays) {
  PseudoTerminal pty(kColumns, kRows);
  ASSERT_TRUE(pty.Ready());
  termios found{};
  // The start-up's own wait: it ends (bench/terminal measures how soon), and the display runs on what the name says.
  std::unique_ptr<TerminalDisplay> display = OpenAsking(pty, found, AnswerWaits{});
  const platform::TerminalCapabilities& capabilities = display->Capabilities();
  EXPECT_EQ(capabilities.colour_depth, ColourDepth::kIndexed256);
  EXPECT_FALSE(capabilities.utf8);
  EXPECT_FALSE(capabilities.synchronized_output || capabilities.set_meta_sends_escape ||
               capabilities.alt_sets_eighth_bit);

  VideoState video;
  platform::KeyQueue keys;
  ASSERT_FALSE(display->PollKeys(video, keys).requested);
  ScreenModel model(kColumns, kRows);
  model.Apply(pty.ReadUpTo(display->OutputStatistics().bytes_written));
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(model.RowText(row), std::string(kColumns, ' ')) << "row " << row;
  EXPECT_EQ(model.CursorRow(), 0);
  EXPECT_EQ(model.CursorColumn(), 0);
  EXPECT_EQ(TimesAsked(model, "\x1b[c"), 1);

  // Answers long after the start-up stopped waiting are still no keys; the key typed after them is one.
  pty.Type(
      "\x1b[1;2R\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?1036;2$y\x1b[?64;1;2c"
      "a");
  WaitFor(*display, video, 60 * kMs, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], platform::CharacterKey('a'));
  display->Shutdown(video);
}

// An answer that comes after the settings are back would be echoed onto the shell's screen: the end waits for
// the answers still to come.
TEST(TerminalDisplayAnswers, AnswersComingLateAreTakenBeforeTheTerminalIsHandedBack) {
  PseudoTerminal pty(kColumns, kRows);
  ASSERT_TRUE(pty.Ready());
  AnsweringTerminal terminal(pty, DebianXterm(), 250, kColumns, kRows);
  termios found{};
  // The start-up does not wait at all, so every answer is late for it; the end waits until they are all in.
  std::unique_ptr<TerminalDisplay> display = OpenAsking(pty, found, AnswerWaits{0, kHeldOpen.before_hand_back_ns});
  // Too late for the start-up: what the name says.
  EXPECT_EQ(display->Capabilities().colour_depth, ColourDepth::kIndexed256);
  VideoState video;
  display->Shutdown(video);
  terminal.CatchUp(display->OutputStatistics().bytes_written);
  // The settings found echo what is typed: a key typed now comes back after any answer left unread.
  ASSERT_NE(found.c_lflag & ECHO, 0u);
  terminal.Type("END");
  const auto echoed = [&] { return terminal.ScreenText().find_first_not_of(' ') != std::string::npos; };
  for (int attempt = 0; attempt < 2000 && !echoed(); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Only the key: an answer echoed would stand before it, ESC shown as ^[.
  EXPECT_EQ(terminal.ScreenText().substr(0, 3), "END") << "answers echoed: " << terminal.ScreenText();
}

// A Latin-1 terminal that knows eightBitInput (1034) and not ESC for Meta: Alt+N comes as EE.
TEST(TerminalDisplayAnswers, AltWithTheEighthBitOnALatin1TerminalWithoutEscapeForMeta) {
  PseudoTerminal pty(kColumns, kRows);
  ASSERT_TRUE(pty.Ready());
  ModelAnswers answers = DebianXterm();
  answers.utf8 = false;
  answers.mode_states = {{1034, 1}};
  AnsweringTerminal terminal(pty, answers, 0, kColumns, kRows);
  termios found{};
  std::unique_ptr<TerminalDisplay> display = OpenAsking(pty, found, kHeldOpen);
  EXPECT_TRUE(display->Capabilities().alt_sets_eighth_bit);
  EXPECT_FALSE(display->Capabilities().utf8);
  VideoState video;
  platform::KeyQueue keys;
  pty.Type("\xee");
  WaitFor(*display, video, 40 * kMs, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], platform::ExtendedKey(0x31));
  display->Shutdown(video);
}

}  // namespace
