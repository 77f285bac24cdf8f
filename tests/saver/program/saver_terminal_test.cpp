// The saver in the terminal (--terminal), in tmux: the lights at once on the
// alternate screen, any key ends it with 0 and the terminal comes back as
// found, what the shell wrote before still there; a terminal of 16 colours
// gets one line and exit code 1.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/terminal/pane_lights.h"
#include "tests/terminal/tmux_session.h"

namespace {

using terminal_testing::LitPictureHalves;
using terminal_testing::PaneCapture;
using terminal_testing::PaneOptions;
using terminal_testing::PaneState;
using terminal_testing::TmuxSession;

constexpr int kScreenTimeoutMs = 10'000;
constexpr char kShellLine[] = "the shell was here";

PaneOptions SaverPane(const std::string& term = "xterm-256color", bool true_colour = true) {
  PaneOptions options;
  options.program = DAZZLE_BEADS_SAVER_BINARY;
  options.arguments = "--terminal";
  options.term = term;
  options.true_colour = true_colour;
  options.before_program = std::string("printf '%s\\n' '") + kShellLine + "'";
  return options;
}

int ExitCode(const TmuxSession& session) {
  int exit_code = -1;
  EXPECT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code)) << "the saver did not end";
  return exit_code;
}

std::string RowText(const PaneCapture& capture, int row) {
  std::string text = capture.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The settings, the screen (the shell's line, and `shell_after`, what the shell wrote after the saver) and the cursor
// (below them, shown) as before.
void ExpectTerminalAsFound(const TmuxSession& session, const std::string& shell_after = "") {
  const int shell_rows = shell_after.empty() ? 1 : 2;
  EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
  const PaneState state = session.State();
  EXPECT_FALSE(state.alternate_screen);
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_EQ(state.cursor_x, 0);
  EXPECT_EQ(state.cursor_y, shell_rows);
  const PaneCapture capture = session.Capture();
  ASSERT_FALSE(capture.rows.empty());
  EXPECT_EQ(RowText(capture, 0), kShellLine);
  if (!shell_after.empty()) {
    EXPECT_EQ(RowText(capture, 1), shell_after);
  }
  for (int row = shell_rows; row < static_cast<int>(capture.rows.size()); ++row) {
    EXPECT_EQ(RowText(capture, row), "") << "row " << row;
  }
}

void WaitForLights(const TmuxSession& session) {
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 8; }, kScreenTimeoutMs))
      << "no lights";
}

// Keys the show itself would act on (N blanks, B goes back, Ctrl-C), a lone Esc and keys that come as sequences.
TEST(SaverInTheTerminal, TheLightsAtOnceAndAnyKeyEndsWithZeroGivingTheTerminalBack) {
  for (const char* key : {"x", "n", "B", "C-c", "Escape", "Up", "F1", "Enter"}) {
    SCOPED_TRACE(key);
    TmuxSession session(SaverPane());
    ASSERT_NO_FATAL_FAILURE(WaitForLights(session));
    EXPECT_FALSE(session.Capture().RowText(0).find(kShellLine) != std::string::npos) << "not on its own screen";
    session.SendKey(key);
    EXPECT_EQ(ExitCode(session), 0);
    ExpectTerminalAsFound(session);
  }
}

TEST(SaverInTheTerminal, TheLightsGoOnWithoutAKeyAndATerminationSignalEndsThemByItself) {
  TmuxSession session(SaverPane());
  ASSERT_NO_FATAL_FAILURE(WaitForLights(session));
  int exit_code = -1;
  EXPECT_FALSE(session.WaitForExit(1000, exit_code)) << "ended with " << exit_code << " by itself";
  kill(session.ProgramPid(), SIGTERM);
  EXPECT_EQ(ExitCode(session), 128 + SIGTERM);
  ExpectTerminalAsFound(session, "Terminated");
}

TEST(SaverInTheTerminal, FewerThanTwoHundredAndFiftySixColoursGetOneLineAndExitCodeOne) {
  for (const char* term : {"xterm-16color", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    TmuxSession session(SaverPane(term, false));
    EXPECT_EQ(ExitCode(session), 1);
    EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
    const PaneCapture capture = session.Capture();
    EXPECT_EQ(RowText(capture, 0), kShellLine);
    EXPECT_EQ(RowText(capture, 1),
              "dazzle-beads-saver: this terminal shows fewer than 256 colours, and the lights need 256 (see TERM)");
    EXPECT_EQ(RowText(capture, 2), "");
    EXPECT_FALSE(session.State().alternate_screen);
  }
}

}  // namespace
