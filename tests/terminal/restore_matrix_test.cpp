// Every way the program can end on a terminal, one row each: the terminal
// settings, cursor, screen and colours are given back, and the exit code is
// the one the README documents. In tmux for what the screen shows; in xterm
// for the keyboard modes the program switches there.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/terminal/emulator_session.h"
#include "tests/terminal/tmux_session.h"

#ifndef DAZZLE_RESTORE_PROBE_PATH
#error "DAZZLE_RESTORE_PROBE_PATH must name the probe program"
#endif
#ifndef DAZZLE_MODE_REPORT_PATH
#error "DAZZLE_MODE_REPORT_PATH must name the tool that reports xterm's modes"
#endif

namespace {

using terminal_testing::PaneCapture;
using terminal_testing::PaneCell;
using terminal_testing::PaneOptions;
using terminal_testing::PaneState;
using terminal_testing::TmuxSession;

constexpr int kScreenTimeoutMs = 10'000;
// What the shell prints once the program has ended: it must come out in the terminal's own colours.
constexpr char kTextAfterTheProgram[] = "AFTER-THE-PROGRAM";

// How the program is brought to the moment it is ended.
enum class Start {
  kWelcomePage,        // dazzle-beads at its welcome page
  kShowRunning,        // dazzle-beads with lights on the alternate screen (mode 2)
  kProbeReady,         // the probe's coloured page, waiting for a key
  kProbeGraphicsOpen,  // the probe's picture on the alternate screen, waiting for a key
};

enum class End {
  kKey,                   // `key` is typed
  kSignal,                // `signal_number` is sent with kill
  kStopContinueThenKey,   // SIGTSTP, then SIGCONT, then `key`
  kIgnoredSignalThenKey,  // the program starts with `signal_number` ignored; it is sent, then `key`
};

struct RestoreRow {
  const char* name;
  const char* probe_case;  // nullptr: the real program
  const char* term;
  Start start;
  End end;
  const char* key;
  int signal_number;
  int exit_code;                  // as README.md's table of exit codes gives it
  const char* standard_output;    // a pattern for all of standard output
  const char* text_left_on_page;  // the last page the program showed, still on the main screen
  int row_after;                  // the 0-based row where what comes after the program starts, at column 1
};

const char* const kWelcomeLine = " Welcome to \"Dazzle Beads\"! While it's running";
const char* const kFarewellLine = " I'm glad you tried Dazzle Beads! ";
const char* const kRunTimeError101 = "Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n";
const char* const kRunTimeError202 = "Runtime error 202 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n";

// Where the next text goes: below the farewell's line where the cursor already stands (row 6), else on the row
// below the page's last text: row 23 under the welcome page's last menu line, row 5 under the probe's "ready" (and
// the error message written after it), row 3 under its title alone.
constexpr int kBelowTheFarewell = 5;
constexpr int kBelowTheMenu = 22;
constexpr int kBelowTheProbe = 4;
constexpr int kBelowTheProbeTitle = 2;

const RestoreRow kRows[] = {
    {"Farewell", nullptr, "xterm-256color", Start::kWelcomePage, End::kKey, "5", 0, 0, "", kFarewellLine,
     kBelowTheFarewell},
    {"FailureNoticeOnSixteenColours", nullptr, "xterm-16color", Start::kWelcomePage, End::kKey, "1", 0, 1, "",
     " Sorry, your display and/or video card is incompatible", kBelowTheMenu},
    {"RunTimeErrorFailedWrite", "write-error", "xterm-256color", Start::kProbeReady, End::kKey, "x", 0, 101,
     kRunTimeError101, "restore probe: write-error", kBelowTheProbe},
    {"RunTimeErrorStackOverflowDuringGraphics", "stack-overflow", "xterm-256color", Start::kProbeGraphicsOpen,
     End::kKey, "x", 0, 202, kRunTimeError202, "restore probe: stack-overflow", kBelowTheProbeTitle},
    {"DrawingWhileClosed", "drawing-while-closed", "xterm-256color", Start::kProbeReady, End::kKey, "x", 0, 1, "",
     "BGI Error: Graphics not initialized (use InitGraph)", kBelowTheProbe},
    {"SigtermDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGTERM, 143, "",
     kWelcomeLine, kBelowTheMenu},
    {"SighupDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGHUP, 129, "",
     kWelcomeLine, kBelowTheMenu},
    {"SigquitDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGQUIT, 131, "",
     kWelcomeLine, kBelowTheMenu},
    {"SigintAfterTheInterruptHandlingIsRestored", "interrupt-after-restore", "xterm-256color", Start::kProbeReady,
     End::kSignal, nullptr, SIGINT, 130, "", "restore probe: interrupt-after-restore", kBelowTheProbe},
    {"SigsegvSentByKillDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGSEGV,
     139, "", kWelcomeLine, kBelowTheMenu},
    {"SigtstpSigcontThenAKeyDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kStopContinueThenKey,
     "q", 0, 0, "", kFarewellLine, kBelowTheFarewell},
    {"SighupIgnoredAtStartDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kIgnoredSignalThenKey,
     "q", SIGHUP, 0, "", kFarewellLine, kBelowTheFarewell},
    {"SigquitIgnoredAtStartDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kIgnoredSignalThenKey,
     "q", SIGQUIT, 0, "", kFarewellLine, kBelowTheFarewell},
    {"Sigusr1IgnoredAtStartDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kIgnoredSignalThenKey,
     "q", SIGUSR1, 0, "", kFarewellLine, kBelowTheFarewell},
    {"SigalrmIgnoredAtStartDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kIgnoredSignalThenKey,
     "q", SIGALRM, 0, "", kFarewellLine, kBelowTheFarewell},
};

// Every other signal whose default action ends the process, sent during the show: the terminal comes back as found
// and the process dies by that signal.
RestoreRow EndedBySignalDuringTheShow(const char* name, int signal_number) {
  return {name,         nullptr,      "xterm-256color", Start::kShowRunning,
          End::kSignal, nullptr,      signal_number,    128 + signal_number,
          "",           kWelcomeLine, kBelowTheMenu};
}

const RestoreRow kEndingSignalRows[] = {
    EndedBySignalDuringTheShow("SigillDuringTheShow", SIGILL),
    EndedBySignalDuringTheShow("SigtrapDuringTheShow", SIGTRAP),
    EndedBySignalDuringTheShow("SigsysDuringTheShow", SIGSYS),
    EndedBySignalDuringTheShow("SigxcpuDuringTheShow", SIGXCPU),
    EndedBySignalDuringTheShow("SigxfszDuringTheShow", SIGXFSZ),
    EndedBySignalDuringTheShow("Sigusr1DuringTheShow", SIGUSR1),
    EndedBySignalDuringTheShow("Sigusr2DuringTheShow", SIGUSR2),
    EndedBySignalDuringTheShow("SigalrmDuringTheShow", SIGALRM),
    EndedBySignalDuringTheShow("SigvtalrmDuringTheShow", SIGVTALRM),
    EndedBySignalDuringTheShow("SigprofDuringTheShow", SIGPROF),
    EndedBySignalDuringTheShow("SigpipeDuringTheShow", SIGPIPE),
    EndedBySignalDuringTheShow("SigioDuringTheShow", SIGIO),
    EndedBySignalDuringTheShow("SigpwrDuringTheShow", SIGPWR),
    EndedBySignalDuringTheShow("SigstkfltDuringTheShow", SIGSTKFLT),
    EndedBySignalDuringTheShow("FirstRealTimeSignalDuringTheShow", SIGRTMIN),
    EndedBySignalDuringTheShow("LastRealTimeSignalDuringTheShow", SIGRTMAX),
};

using terminal_testing::RunCommand;

bool PageShows(const TmuxSession& session, const std::string& text) {
  const PaneCapture capture = session.Capture();
  for (size_t row = 0; row < capture.rows.size(); ++row) {
    if (capture.RowText(static_cast<int>(row)).find(text) != std::string::npos) return true;
  }
  return false;
}

// Cells of the picture that differ from its first cell: lights on the background.
bool PictureHasLights(const TmuxSession& session) {
  const PaneCapture capture = session.Capture();
  if (capture.rows.empty() || capture.rows[0].empty()) return false;
  const PaneCell& first = capture.rows[0][0];
  for (const auto& row : capture.rows) {
    for (const PaneCell& cell : row) {
      if (cell.captured && (cell.glyph != first.glyph || !(cell.background == first.background) ||
                            !(cell.foreground == first.foreground))) {
        return true;
      }
    }
  }
  return false;
}

// The cells that hold `text`, searched glyph by glyph; empty when it is not on the screen.
std::vector<PaneCell> CellsOf(const PaneCapture& capture, const std::string& text) {
  for (const auto& row : capture.rows) {
    for (size_t column = 0; column + text.size() <= row.size(); ++column) {
      bool matches = true;
      for (size_t at = 0; at < text.size() && matches; ++at) matches = row[column + at].glyph == text.substr(at, 1);
      if (matches) return std::vector<PaneCell>(row.begin() + column, row.begin() + column + text.size());
    }
  }
  return {};
}

std::string PaneTerminal(const TmuxSession& session) {
  std::string tty = session.Tmux("display -p -t main '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

// The terminal settings of the pane's terminal as they are right now, read from outside.
std::string PaneSettingsNow(const TmuxSession& session) {
  return RunCommand("stty -g -F '" + PaneTerminal(session) + "' 2>/dev/null");
}

// Checks that `text` on the screen shows in the terminal's own colours, without blink.
void ExpectPlainText(const TmuxSession& session, const std::string& text) {
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return !CellsOf(session.Capture(), text).empty(); }, kScreenTimeoutMs))
      << "the text " << text << " never showed:\n"
      << session.Tmux("capture-pane -p -t main");
  for (const PaneCell& cell : CellsOf(session.Capture(), text)) {
    EXPECT_EQ(cell.foreground, terminal_testing::DefaultColour()) << "colour left for the text '" << cell.glyph << "'";
    EXPECT_EQ(cell.background, terminal_testing::DefaultColour()) << "colour left for the text '" << cell.glyph << "'";
    EXPECT_FALSE(cell.blink) << "blink left for the text '" << cell.glyph << "'";
  }
}

// Rows are named by their name in test output, not by their bytes.
void PrintTo(const RestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreMatrix : public ::testing::TestWithParam<RestoreRow> {};

void BringToStart(const TmuxSession& session, const RestoreRow& row) {
  switch (row.start) {
    case Start::kWelcomePage:
    case Start::kShowRunning:
      ASSERT_TRUE(TmuxSession::WaitFor(
          [&] { return PageShows(session, kWelcomeLine) && PageShows(session, " 5) Exit this program"); },
          kScreenTimeoutMs))
          << "no welcome page:\n"
          << session.Tmux("capture-pane -p -t main");
      if (row.start == Start::kShowRunning) {
        session.SendKey("2");
        ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
        ASSERT_TRUE(TmuxSession::WaitFor([&] { return PictureHasLights(session); }, kScreenTimeoutMs)) << "no lights";
      }
      break;
    case Start::kProbeReady:
      ASSERT_TRUE(TmuxSession::WaitFor(
          [&] {
            return PageShows(session, std::string("restore probe: ") + row.probe_case) && PageShows(session, "ready");
          },
          kScreenTimeoutMs))
          << session.Tmux("capture-pane -p -t main");
      break;
    case Start::kProbeGraphicsOpen:
      ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen && PictureHasLights(session); },
                                       kScreenTimeoutMs))
          << session.Tmux("capture-pane -p -t main");
      break;
  }
}

void EndTheProgram(const TmuxSession& session, const RestoreRow& row) {
  const int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  switch (row.end) {
    case End::kKey:
      session.SendKey(row.key);
      break;
    case End::kSignal:
      kill(pid, row.signal_number);
      break;
    case End::kIgnoredSignalThenKey:
      kill(pid, row.signal_number);  // ends nothing: the key after it is read as always
      session.SendKey(row.key);
      break;
    case End::kStopContinueThenKey: {
      kill(pid, SIGTSTP);
      ASSERT_TRUE(TmuxSession::WaitFor([&] { return terminal_testing::ProcessState(pid) == 'T'; }, kScreenTimeoutMs));
      // While stopped the terminal is the shell's again: settings, cursor and the main screen.
      EXPECT_TRUE(TmuxSession::WaitFor(
          [&] {
            const PaneState state = session.State();
            return !state.alternate_screen && state.cursor_visible;
          },
          kScreenTimeoutMs));
      EXPECT_EQ(PaneSettingsNow(session), session.SettingsBefore());
      // What another program writes meanwhile comes out plain.
      RunCommand("printf 'WHILE-STOPPED' > '" + PaneTerminal(session) + "'");
      ExpectPlainText(session, "WHILE-STOPPED");
      kill(pid, SIGCONT);
      ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs))
          << "the show did not take the screen again";
      EXPECT_TRUE(TmuxSession::WaitFor([&] { return PictureHasLights(session); }, kScreenTimeoutMs));
      EXPECT_NE(PaneSettingsNow(session), session.SettingsBefore()) << "raw mode was not taken again";
      session.SendKey(row.key);
      break;
    }
  }
}

TEST_P(RestoreMatrix, GivesTheTerminalBackAsFoundAndEndsWithTheDocumentedCode) {
  const RestoreRow& row = GetParam();
  PaneOptions options;
  options.term = row.term;
  options.true_colour = std::string(row.term) != "xterm-16color";
  if (row.probe_case != nullptr) {
    options.program = DAZZLE_RESTORE_PROBE_PATH;
    options.arguments = row.probe_case;
  }
  if (row.end == End::kIgnoredSignalThenKey) options.before_program = "trap '' " + std::to_string(row.signal_number);
  options.after_program = std::string("printf '") + kTextAfterTheProgram + "'";
  TmuxSession session(options);
  ASSERT_NO_FATAL_FAILURE(BringToStart(session, row));
  ASSERT_NO_FATAL_FAILURE(EndTheProgram(session, row));

  int exit_code = -1;
  ASSERT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code)) << "the program did not end";
  EXPECT_EQ(exit_code, row.exit_code);
  EXPECT_TRUE(std::regex_match(session.StandardOutput(), std::regex(row.standard_output)))
      << "standard output: " << session.StandardOutput();

  EXPECT_FALSE(session.SettingsBefore().empty());
  EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
  ExpectPlainText(session, kTextAfterTheProgram);
  const PaneState state = session.State();
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_FALSE(state.alternate_screen);
  EXPECT_EQ(session.Tmux("display -p -t main '#{keypad_flag}#{keypad_cursor_flag}#{mouse_any_flag}'"), "000\n");
  EXPECT_TRUE(PageShows(session, row.text_left_on_page)) << session.Tmux("capture-pane -p -t main");
  // What comes after the program starts a clean line: column 1 of the row below the page's last text. After a
  // signal that ended the program the shell says so there first ("Terminated"), on a line of its own; an interrupt
  // and a broken pipe it passes over in silence.
  const PaneCapture capture = session.Capture();
  const bool shell_names_the_signal =
      row.end == End::kSignal && row.signal_number != SIGINT && row.signal_number != SIGPIPE;
  const int after_row = row.row_after + (shell_names_the_signal ? 1 : 0);
  ASSERT_GT(capture.rows.size(), static_cast<size_t>(after_row));
  EXPECT_EQ(capture.RowText(after_row).substr(0, sizeof kTextAfterTheProgram - 1), kTextAfterTheProgram)
      << session.Tmux("capture-pane -p -t main");
  if (shell_names_the_signal) {
    EXPECT_NE(capture.RowText(row.row_after)[0], ' ');
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, RestoreMatrix, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RestoreRow>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(EndingSignals, RestoreMatrix, ::testing::ValuesIn(kEndingSignalRows),
                         [](const ::testing::TestParamInfo<RestoreRow>& info) { return std::string(info.param.name); });

// xterm's modes for ESC before Meta and Alt (1036, 1039), which the program turns on while it runs where they were
// off: every way out puts them back as found, a stop too, while the program waits stopped. The modes are read with
// DECRQM by terminal-mode-report before the program, after it, and on the program's terminal while it is stopped.
struct XtermRestoreRow {
  const char* name;
  const char* probe_case;  // nullptr: the real program
  const char* term;
  Start start;
  End end;
  const char* key;
  int signal_number;
  int exit_code;
  bool meta_sends_escape_found_on;  // xterm started with metaSendsEscape, which the program then leaves alone
};

const XtermRestoreRow kXtermRows[] = {
    {"Farewell", nullptr, "xterm-256color", Start::kWelcomePage, End::kKey, "5", 0, 0, false},
    {"FarewellWithEscapeForMetaFoundOn", nullptr, "xterm-256color", Start::kWelcomePage, End::kKey, "5", 0, 0, true},
    {"FailureNoticeOnSixteenColours", nullptr, "xterm-16color", Start::kWelcomePage, End::kKey, "1", 0, 1, false},
    {"RunTimeErrorStackOverflowDuringGraphics", "stack-overflow", "xterm-256color", Start::kProbeGraphicsOpen,
     End::kKey, "x", 0, 202, false},
    {"SigtermDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGTERM, 143,
     false},
    {"SigsegvSentByKillDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kSignal, nullptr, SIGSEGV,
     139, false},
    {"SigtstpSigcontThenAKeyDuringTheShow", nullptr, "xterm-256color", Start::kShowRunning, End::kStopContinueThenKey,
     "q", 0, 0, false},
};

void PrintTo(const XtermRestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreMatrixInXterm : public ::testing::TestWithParam<XtermRestoreRow> {};

std::string ModeReportCommand(const std::string& output_file) {
  return std::string("'") + DAZZLE_MODE_REPORT_PATH + "' " + output_file;
}

TEST_P(RestoreMatrixInXterm, PutsTheKeyboardModesBackAsFound) {
  const XtermRestoreRow& row = GetParam();
  terminal_testing::EmulatorOptions options;
  options.term = row.term;
  if (row.probe_case != nullptr) {
    options.program = DAZZLE_RESTORE_PROBE_PATH;
    options.arguments = {row.probe_case};
  }
  if (row.meta_sends_escape_found_on) options.emulator_arguments = {"-xrm", "XTerm*metaSendsEscape: true"};
  options.before_program = ModeReportCommand("modes-before");
  options.after_program = ModeReportCommand("modes-after");
  terminal_testing::EmulatorSession session(options);
  ASSERT_TRUE(session.Started()) << "no xterm window";
  const uint32_t page_background = std::string(row.term) == "xterm-16color" ? 0xCD00CD : 0xAA00AA;
  if (row.start == Start::kProbeGraphicsOpen) {
    ASSERT_TRUE(terminal_testing::WaitForLights(session, 5)) << "no picture";
  } else {
    ASSERT_TRUE(terminal_testing::WaitForWelcomePage(session, page_background)) << "no welcome page";
  }
  if (row.start == Start::kShowRunning) {
    session.Key("2");
    ASSERT_TRUE(terminal_testing::WaitForLights(session, 10)) << "no lights";
  }
  const int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  switch (row.end) {
    case End::kKey:
      session.Key(row.key);
      break;
    case End::kSignal:
      kill(pid, row.signal_number);
      break;
    case End::kStopContinueThenKey: {
      const std::string tty = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0").string();
      kill(pid, SIGTSTP);
      ASSERT_TRUE(TmuxSession::WaitFor([&] { return terminal_testing::ProcessState(pid) == 'T'; }, kScreenTimeoutMs));
      RunCommand(ModeReportCommand("'" + session.WorkFolder() + "/modes-while-stopped'") + " '" + tty + "'");
      EXPECT_EQ(session.WorkFile("modes-while-stopped"), session.WorkFile("modes-before"));
      kill(pid, SIGCONT);
      ASSERT_TRUE(terminal_testing::WaitForLights(session, 10)) << "the show did not come back";
      session.Key(row.key);
      break;
    }
    case End::kIgnoredSignalThenKey:
      FAIL() << "not a row of this matrix";
  }
  int exit_code = -1;
  ASSERT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code)) << "the program did not end";
  EXPECT_EQ(exit_code, row.exit_code);
  EXPECT_FALSE(session.SettingsBefore().empty());
  EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
  EXPECT_EQ(session.WorkFile("modes-before"), row.meta_sends_escape_found_on ? "1036=1 1039=2\n" : "1036=2 1039=2\n");
  EXPECT_EQ(session.WorkFile("modes-after"), session.WorkFile("modes-before"));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, RestoreMatrixInXterm, ::testing::ValuesIn(kXtermRows),
                         [](const ::testing::TestParamInfo<XtermRestoreRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
