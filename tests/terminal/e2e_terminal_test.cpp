// The real program in tmux: what the screen shows, how keys steer it, and
// that every way out gives the terminal back as it was found; and on a
// pseudo-terminal that never answers the start-up's queries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "tests/support/child_processes.h"
#include "tests/support/welcome_page_text.h"
#include "tests/terminal/pane_lights.h"
#include "tests/terminal/screen_model.h"
#include "tests/terminal/tmux_session.h"

namespace {

using platform::TerminalColour;
using terminal_testing::AnsiColour;
using terminal_testing::LitPictureHalves;
using terminal_testing::PaneCapture;
using terminal_testing::PaneOptions;
using terminal_testing::PaneState;
using terminal_testing::RgbColour;
using terminal_testing::ScreenModel;
using terminal_testing::TmuxSession;

constexpr int kScreenTimeoutMs = 10'000;

const auto& kWelcomeRows = testing_support::kWelcomePageRows;
const char* const kFarewell = " I'm glad you tried Dazzle Beads! ";

std::string PageRow(const PaneCapture& capture, int row) {
  if (row >= static_cast<int>(capture.rows.size())) return "";
  return capture.RowText(row).substr(0, 80);
}

std::string Padded(std::string_view text) { return std::string(text) + std::string(80 - text.size(), ' '); }

bool ShowsWelcomePage(const TmuxSession& session) {
  const PaneCapture capture = session.Capture();
  const PaneState state = session.State();
  return PageRow(capture, 2) == Padded(kWelcomeRows[0]) && PageRow(capture, 21) == Padded(kWelcomeRows[19]) &&
         state.cursor_x == 45 && state.cursor_y == 14 && state.cursor_visible && !state.alternate_screen;
}

bool ShowsFarewell(const TmuxSession& session) {
  return PageRow(session.Capture(), 3).substr(0, 34) == kFarewell && !session.State().alternate_screen;
}

void StartAtWelcomePage(const TmuxSession& session) {
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return ShowsWelcomePage(session); }, kScreenTimeoutMs))
      << "no welcome page:\n"
      << session.Tmux("capture-pane -p -t main");
}

void ExpectTerminalGivenBack(const TmuxSession& session) {
  EXPECT_FALSE(session.SettingsBefore().empty());
  EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
  // tmux may still be reading the program's last bytes when its exit is reported.
  TmuxSession::WaitFor(
      [&] {
        const PaneState state = session.State();
        return state.cursor_visible && !state.alternate_screen;
      },
      kScreenTimeoutMs);
  const PaneState state = session.State();
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_FALSE(state.alternate_screen);
  const std::string modes = session.Tmux("display -p -t main '#{keypad_flag}#{keypad_cursor_flag}#{mouse_any_flag}'");
  EXPECT_EQ(modes, "000\n");
}

int ExitCode(const TmuxSession& session) {
  int exit_code = -1;
  EXPECT_TRUE(session.WaitForExit(kScreenTimeoutMs, exit_code)) << "the program did not end";
  return exit_code;
}

struct WelcomeColourCase {
  const char* name;
  const char* term;
  bool true_colour;
  TerminalColour foreground;
  TerminalColour background;
};

TEST(TerminalEndToEnd, WelcomePageTextsColoursAndCursor) {
  const TerminalColour fixed_yellow{TerminalColour::Kind::kIndexed, 227, 0, 0, 0};   // FFFF5F
  const TerminalColour fixed_magenta{TerminalColour::Kind::kIndexed, 127, 0, 0, 0};  // AF00AF
  const WelcomeColourCase cases[] = {
      {"24-bit", "xterm-256color", true, RgbColour(0xFF, 0xFF, 0x55), RgbColour(0xAA, 0x00, 0xAA)},
      {"256 colours: the nearest fixed entries", "xterm-256color", false, fixed_yellow, fixed_magenta},
      {"16 colours in PC order", "xterm-16color", false, AnsiColour(11), AnsiColour(5)},
  };
  for (const WelcomeColourCase& colour_case : cases) {
    SCOPED_TRACE(colour_case.name);
    PaneOptions options;
    options.term = colour_case.term;
    options.true_colour = colour_case.true_colour;
    TmuxSession session(options);
    ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
    const PaneCapture capture = session.Capture();
    for (int row = 0; row < 25; ++row) {
      const std::string_view expected = row >= 2 && row < 22 ? kWelcomeRows[row - 2] : "";
      EXPECT_EQ(PageRow(capture, row), Padded(expected)) << "row " << row;
      for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(capture.At(column, row).foreground, colour_case.foreground) << column << "," << row;
        ASSERT_EQ(capture.At(column, row).background, colour_case.background) << column << "," << row;
        ASSERT_FALSE(capture.At(column, row).blink);
      }
    }
    // Beyond the 80x25 page the terminal keeps its own colours.
    EXPECT_NE(capture.At(90, 10).background, colour_case.background);
    EXPECT_NE(capture.At(10, 27).background, colour_case.background);
  }
}

TEST(TerminalEndToEnd, FiveGivesTheFarewellAndTheTerminalBack) {
  TmuxSession session(PaneOptions{});
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  session.SendKey("5");
  EXPECT_EQ(ExitCode(session), 0);
  const PaneCapture capture = session.Capture();
  EXPECT_EQ(PageRow(capture, 3), Padded(kFarewell));
  for (int column = 0; column < 80; ++column) {
    const bool written = column < 34;
    const bool blinking = column == 32 || column == 33;
    EXPECT_EQ(capture.At(column, 3).foreground, written ? RgbColour(0x55, 0xFF, 0xFF) : RgbColour(0xAA, 0xAA, 0xAA))
        << column;
    EXPECT_EQ(capture.At(column, 3).background, written ? RgbColour(0x00, 0x00, 0xAA) : RgbColour(0, 0, 0)) << column;
    EXPECT_EQ(capture.At(column, 3).blink, blinking) << column;
  }
  for (int row : {0, 1, 2, 4, 10, 24}) {
    EXPECT_EQ(PageRow(capture, row), Padded("")) << row;
    EXPECT_EQ(capture.At(40, row).background, RgbColour(0, 0, 0)) << row;
  }
  ExpectTerminalGivenBack(session);
  // The shell's prompt goes on where the program's cursor stood: two lines below the farewell.
  EXPECT_EQ(session.State().cursor_x, 0);
  EXPECT_EQ(session.State().cursor_y, 5);
  EXPECT_EQ(session.StandardOutput(), "");
}

TEST(TerminalEndToEnd, LightsComeNClearsBReturnsEscSaysFarewell) {
  TmuxSession session(PaneOptions{});
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  const PaneCapture welcome = session.Capture();
  session.SendKey("1");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  EXPECT_FALSE(session.State().cursor_visible);
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 8; }, kScreenTimeoutMs))
      << "no lights";
  session.SendKey("n");
  // A new light comes every ~150 ms in this mode, so right after the clear only a few may show.
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) <= 2; }, kScreenTimeoutMs))
      << "n did not clear";
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 3; }, kScreenTimeoutMs))
      << "no lights after the clear";
  session.SendKey("b");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return ShowsWelcomePage(session); }, kScreenTimeoutMs));
  const PaneCapture again = session.Capture();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(PageRow(again, row), PageRow(welcome, row)) << row;
    EXPECT_EQ(again.At(5, row).background, welcome.At(5, row).background) << row;
  }
  session.SendKey("1");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  session.SendKey("Escape");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

// Sends `bytes` to the program as the terminal would, byte for byte.
void SendBytes(const TmuxSession& session, const std::string& bytes) {
  std::string arguments = "send-keys -t main -H";
  char hex[4];
  for (const char byte : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(byte));
    arguments += hex;
  }
  session.Tmux(arguments);
}

// A program before this one left the keypad in application mode and mouse, focus and paste reports on: the
// program switches them off as it starts, and reports that still come (a click, a focus change, answers to queries
// nobody sent, arriving late) are no keys, so the show goes on.
TEST(TerminalEndToEnd, InputModesLeftOnAreSwitchedOffAtTheStartAndReportsEndNothing) {
  PaneOptions options;
  options.before_program = "printf '\\033[?1h\\033=\\033[?1000h\\033[?1006h\\033[?1004h\\033[?2004h'";
  TmuxSession session(options);
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  const std::string modes_format =
      "display -p -t main '#{keypad_flag}#{keypad_cursor_flag}#{mouse_any_flag}#{mouse_sgr_flag}'";
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return session.Tmux(modes_format) == "0000\n"; }, kScreenTimeoutMs))
      << "modes left on: " << session.Tmux(modes_format);
  session.SendKey("1");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 8; }, kScreenTimeoutMs))
      << "no lights";
  for (const std::string& report : {
           std::string("\x1b[M !*"),                         // X10 mouse click
           std::string("\x1b[<0;10;5M\x1b[<0;10;5m"),        // SGR mouse press and release
           std::string("\x1b[32;10;5M"),                     // urxvt mouse
           std::string("\x1b[I\x1b[O"),                      // focus in and out
           std::string("\x1b[12;40R"),                       // cursor position
           std::string("\x1b[?62;22c"),                      // device attributes
           std::string("\x1b[?2026;2$y"),                    // a mode's state
           std::string("\x1bP1+r524742\x1b\\"),              // a capability's answer
           std::string("\x1b]11;rgb:0000/0000/0000\x07"),    // a colour's answer, ending in BEL
           std::string("\x1b]10;rgb:ffff/ffff/ffff\x1b\\"),  // and in ST
           std::string("\x1b[200~\x1b[201~"),                // bracketed-paste markers around nothing
       }) {
    SendBytes(session, report);
  }
  // Keys are read in the order typed: had any report counted as a key, the show would have ended before this one.
  session.SendKey("n");
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) <= 2; }, kScreenTimeoutMs))
      << "n did not clear the lights";
  EXPECT_TRUE(session.State().alternate_screen) << "the show ended";
  session.SendKey("q");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, CtrlCAtTheMenuOnlyRedrawsAndAltNStartsTheSmallestMode) {
  TmuxSession session(PaneOptions{});
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  session.SendKey("C-c");
  session.SendKey("C-c");
  // Still there, still at the menu: a key typed now is read by the menu.
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsWelcomePage(session); }, kScreenTimeoutMs));
  EXPECT_TRUE(terminal_testing::ProcessAlive(session.ProgramPid()));
  // An interrupt signal from outside is the same key 3 while the system-error handling is in force.
  kill(session.ProgramPid(), SIGINT);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsWelcomePage(session); }, kScreenTimeoutMs));
  EXPECT_TRUE(terminal_testing::ProcessAlive(session.ProgramPid()));
  session.SendKey("M-n");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs))
      << "Alt+N did not start a show";
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 2; }, kScreenTimeoutMs));
  session.SendKey("q");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, SixteenColourTerminalGetsTheNoticeAndExitCodeOne) {
  for (const char* term : {"xterm-16color", "linux"}) {
    SCOPED_TRACE(term);
    PaneOptions options;
    options.term = term;
    options.true_colour = false;
    TmuxSession session(options);
    ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
    session.SendKey("1");
    EXPECT_EQ(ExitCode(session), 1);
    const PaneCapture capture = session.Capture();
    std::string notice_rows;
    for (int row = 14; row <= 18; ++row) notice_rows += PageRow(capture, row) + "\n";
    EXPECT_NE(notice_rows.find(" Sorry, your display and/or video card is incompatible   "), std::string::npos)
        << notice_rows;
    EXPECT_NE(notice_rows.find(" with this screen saver program. Oh, well; No harm done. "), std::string::npos)
        << notice_rows;
    EXPECT_EQ(PageRow(capture, 2), Padded(kWelcomeRows[0]));
    ExpectTerminalGivenBack(session);
    // The notice leaves the cursor on row 20, over the menu; the shell gets column 1 of row 23, below its last line.
    EXPECT_EQ(session.State().cursor_x, 0);
    EXPECT_EQ(session.State().cursor_y, 22);
  }
}

// Termination signals end through the program's own end; crash signals give the terminal back from the handler.
TEST(TerminalEndToEnd, TerminationAndCrashSignalsDuringTheShowGiveTheTerminalBack) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    TmuxSession session(PaneOptions{});
    ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
    session.SendKey("2");
    ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
    ASSERT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 1; }, kScreenTimeoutMs));
    kill(session.ProgramPid(), signal_number);
    EXPECT_EQ(ExitCode(session), 128 + signal_number);
    ExpectTerminalGivenBack(session);
    // The last text page, the welcome page, is on the screen again.
    EXPECT_EQ(PageRow(session.Capture(), 2), Padded(kWelcomeRows[0]));
  }
}

TEST(TerminalEndToEnd, KillSessionEndsTheProgramWithoutSpinning) {
  for (const char* before_program : {"", "trap '' HUP"}) {
    SCOPED_TRACE(std::string("before the program: ") + before_program);
    PaneOptions options;
    options.before_program = before_program;
    TmuxSession session(options);
    ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
    const int pid = session.ProgramPid();
    ASSERT_GT(pid, 0);
    const int64_t cpu_ns_before_the_end = testing_support::CpuTimeNs(pid);
    ASSERT_GT(cpu_ns_before_the_end, 0);
    session.KillSession();
    // However busy the machine, a program that hangs or spins instead of ending is caught: it never ends, or its
    // ending takes more CPU than its whole start (the welcome page), which is work as the ending is.
    int64_t cpu_ns_seen = cpu_ns_before_the_end;
    const bool ended = TmuxSession::WaitFor(
        [&] {
          const int64_t cpu_ns = testing_support::CpuTimeNs(pid);
          if (cpu_ns < 0) return true;
          cpu_ns_seen = cpu_ns;
          return false;
        },
        kScreenTimeoutMs);
    const int64_t ending_cpu_ns = cpu_ns_seen - cpu_ns_before_the_end;
    std::printf("CPU milliseconds over the start %.1f, over the ending at least %.1f\n", cpu_ns_before_the_end / 1e6,
                ending_cpu_ns / 1e6);
    EXPECT_LE(ending_cpu_ns, cpu_ns_before_the_end) << "the ending took more CPU than the whole start";
    if (!ended) {
      ADD_FAILURE() << "still running after the terminal went; CPU milliseconds so far over the ending: "
                    << ending_cpu_ns / 1e6;
      kill(pid, SIGKILL);
    }
  }
}

TEST(TerminalEndToEnd, ResizingDuringTheMenuAndTheShow) {
  PaneOptions options;
  options.columns = 100;
  options.rows = 30;
  TmuxSession session(options);
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  // Too small: the request to enlarge, centred; the page keeps waiting.
  session.Resize(60, 20);
  EXPECT_TRUE(TmuxSession::WaitFor(
      [&] {
        const PaneCapture capture = session.Capture();
        return capture.rows.size() == 20 && capture.RowText(10).find("enlarge") != std::string::npos &&
               capture.RowText(2).find("Welcome") == std::string::npos;
      },
      kScreenTimeoutMs))
      << session.Tmux("capture-pane -p -t main");
  session.Resize(1, 1);
  TmuxSession::WaitFor([&] { return session.Capture().rows.size() == 1; }, kScreenTimeoutMs);
  session.Resize(100, 30);
  // Back to a size that fits: the whole page again, and nothing left of the request.
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsWelcomePage(session); }, kScreenTimeoutMs));
  EXPECT_TRUE(TmuxSession::WaitFor(
      [&] {
        const PaneCapture capture = session.Capture();
        for (int row = 0; row < 30; ++row) {
          if (capture.RowText(row).find("enlarge") != std::string::npos) return false;
        }
        return PageRow(capture, 0) == Padded("") && PageRow(capture, 14).substr(0, 45) == kWelcomeRows[12];
      },
      kScreenTimeoutMs));

  session.SendKey("4");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  for (const auto& size : {std::pair{60, 20}, std::pair{1, 1}, std::pair{200, 60}, std::pair{100, 30}}) {
    session.Resize(size.first, size.second);
    EXPECT_TRUE(TmuxSession::WaitFor([&] { return static_cast<int>(session.Capture().rows.size()) == size.second; },
                                     kScreenTimeoutMs));
  }
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 1; }, kScreenTimeoutMs));
  EXPECT_TRUE(terminal_testing::ProcessAlive(session.ProgramPid()));
  session.SendKey("x");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, StopFromOutsideGivesTheTerminalBackAndContinueTakesItAgain) {
  TmuxSession session(PaneOptions{});
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  session.SendKey("1");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  const int pid = session.ProgramPid();
  kill(pid, SIGTSTP);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return terminal_testing::ProcessState(pid) == 'T'; }, kScreenTimeoutMs));
  EXPECT_TRUE(TmuxSession::WaitFor(
      [&] {
        const PaneState state = session.State();
        return !state.alternate_screen && state.cursor_visible;
      },
      kScreenTimeoutMs));
  kill(pid, SIGCONT);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return LitPictureHalves(session.Capture()) >= 1; }, kScreenTimeoutMs));
  session.SendKey("q");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, WithoutAnyScreenItSaysWhatIsMissing) {
  // A new session has no controlling terminal; without desktop variables no window can open either.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY setsid -w ") + DAZZLE_BEADS_BINARY +
                              " </dev/null 2>&1 >/dev/null; echo \"exit $?\"";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  EXPECT_NE(output.find("dazzle-beads: cannot start: "), std::string::npos) << output;
  EXPECT_NE(output.find("controlling terminal"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
  // One line, and then the exit code.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
}

// tmux answers the cursor position report and the device attributes, and no other query. With LANG=C and no
// COLORTERM the program learns UTF-8 from the cursor (half blocks, two lights a cell), keeps the 256-colour
// entries for the text, and shows nothing but its pages.
TEST(TerminalEndToEnd, InTmuxTheCursorsAnswerGivesUtf8AndNothingStrayShows) {
  PaneOptions options;
  options.term = "tmux-256color";
  options.true_colour = false;
  options.locale = "C";
  TmuxSession session(options);
  ASSERT_NO_FATAL_FAILURE(StartAtWelcomePage(session));
  const PaneCapture capture = session.Capture();
  const TerminalColour fixed_magenta{TerminalColour::Kind::kIndexed, 127, 0, 0, 0};
  for (int row = 0; row < 30; ++row) {
    const std::string_view expected = row >= 2 && row < 22 ? kWelcomeRows[row - 2] : "";
    EXPECT_EQ(capture.RowText(row), Padded(expected) + std::string(20, ' ')) << "row " << row;
  }
  EXPECT_EQ(capture.At(0, 0).background, fixed_magenta);
  session.SendKey("4");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return session.State().alternate_screen; }, kScreenTimeoutMs));
  const auto half_block_cells = [&] {
    const PaneCapture picture = session.Capture();
    int cells = 0;
    for (const auto& row : picture.rows) {
      for (const auto& cell : row) cells += cell.glyph == "\u2580" || cell.glyph == "\u2584";
    }
    return cells;
  };
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return half_block_cells() >= 5; }, kScreenTimeoutMs))
      << "no half blocks: one light a cell";
  session.SendKey("q");
  EXPECT_EQ(ExitCode(session), 0);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return ShowsFarewell(session); }, kScreenTimeoutMs));
  ExpectTerminalGivenBack(session);
}

// The real program on a pseudo-terminal whose far end reads everything into a model terminal and answers nothing;
// or, for a pseudo-terminal larger than any model, hands every byte to `watch` instead.
class SilentTerminal {
 public:
  SilentTerminal(const std::string& term, const std::string& locale, int columns = kColumns, int rows = kRows,
                 std::function<void(std::string_view)> watch = {})
      : model_(kColumns, kRows), watch_(std::move(watch)) {
    controller_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (controller_fd_ < 0 || grantpt(controller_fd_) != 0 || unlockpt(controller_fd_) != 0) return;
    const std::string terminal_path = ptsname(controller_fd_);
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    const int terminal_fd = open(terminal_path.c_str(), O_RDWR);
    ioctl(terminal_fd, TIOCSCTTY, 0);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(terminal_fd, TIOCSWINSZ, &size);
    for (int fd = 0; fd < 3; ++fd) dup2(terminal_fd, fd);
    const std::string term_entry = "TERM=" + term;
    const std::string locale_entry = "LANG=" + locale;
    char* const arguments[] = {const_cast<char*>(DAZZLE_BEADS_BINARY), nullptr};
    char* const environment[] = {const_cast<char*>(term_entry.c_str()), const_cast<char*>(locale_entry.c_str()),
                                 nullptr};
    execve(DAZZLE_BEADS_BINARY, arguments, environment);
    _exit(127);
  }
  ~SilentTerminal() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (controller_fd_ >= 0) close(controller_fd_);
  }
  bool Started() const { return pid_ > 0; }
  int Pid() const { return pid_; }
  // Reads what the program wrote into the model until `condition` holds or `timeout_ms` passed.
  bool ReadUntil(const std::function<bool(const ScreenModel&)>& condition, int timeout_ms) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition(model_)) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      ReadOnce(10);
    }
    return true;
  }
  // Types `bytes`, as many as they are, reading what the program writes meanwhile.
  void Type(const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = write(controller_fd_, bytes.data() + written, bytes.size() - written);
      if (count > 0) {
        written += static_cast<size_t>(count);
      } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
        ADD_FAILURE() << "cannot type: " << strerror(errno);
        return;
      } else {
        ReadOnce(1);  // the terminal's input is full until the program reads it
      }
    }
  }
  // The exit code once the program ended within `timeout_ms`, reading meanwhile what it writes; -1 otherwise.
  int ExitCode(int timeout_ms) {
    int status = 0;
    if (!ReadUntil([&](const ScreenModel&) { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms)) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const ScreenModel& Model() const { return model_; }

  static constexpr int kColumns = 100;
  static constexpr int kRows = 30;

 private:
  void ReadOnce(int wait_ms) {
    pollfd readable{controller_fd_, POLLIN, 0};
    if (poll(&readable, 1, wait_ms) <= 0) return;
    char buffer[65536];
    const ssize_t count = read(controller_fd_, buffer, sizeof buffer);
    if (count <= 0) return;
    const std::string_view bytes(buffer, static_cast<size_t>(count));
    if (watch_) {
      watch_(bytes);
    } else {
      model_.Apply(bytes);
    }
  }

  int controller_fd_ = -1;
  pid_t pid_ = -1;
  ScreenModel model_;
  std::function<void(std::string_view)> watch_;
};

// The start-up's wait for answers ends (bench/terminal measures how soon): the welcome page comes, and nothing else.
TEST(TerminalEndToEnd, OnATerminalThatNeverAnswersTheWelcomePageComesAlone) {
  // xterm's name and the C locale: the program asks everything, and waits for answers that never come.
  SilentTerminal terminal("xterm-256color", "C");
  ASSERT_TRUE(terminal.Started());
  const auto shows_welcome_page = [](const ScreenModel& model) {
    return model.RowText(21).substr(0, 80) == Padded(kWelcomeRows[19]) && model.CursorRow() == 14 &&
           model.CursorColumn() == 45 && model.CursorVisible();
  };
  ASSERT_TRUE(terminal.ReadUntil(shows_welcome_page, kScreenTimeoutMs)) << "no welcome page";
  for (int row = 0; row < SilentTerminal::kRows; ++row) {
    const std::string_view expected = row >= 2 && row < 22 ? kWelcomeRows[row - 2] : "";
    EXPECT_EQ(terminal.Model().RowText(row), Padded(expected) + std::string(20, ' ')) << "row " << row;
  }
  terminal.Type("5");
  EXPECT_EQ(terminal.ExitCode(kScreenTimeoutMs), 0);
  EXPECT_EQ(terminal.Model().RowText(3).substr(0, 34), kFarewell);
  int device_attributes_asked = 0;
  for (const std::string& query : terminal.Model().Queries()) device_attributes_asked += query == "\x1b[c";
  EXPECT_EQ(device_attributes_asked, 1);
}

// What the program wrote on a terminal too large to model, read from the bytes as they come: whether the welcome
// page's last line came, and the cells its moves went to while on the alternate screen.
class HugeScreenWatch {
 public:
  void Watch(std::string_view bytes) {
    constexpr std::string_view kWelcomePageEnd = "Exit this program";
    text_.append(bytes);
    if (text_.find(kWelcomePageEnd) != std::string::npos) welcome_page_shown_ = true;
    text_.erase(0, text_.size() - std::min(text_.size(), kWelcomePageEnd.size()));
    carry_.append(bytes);
    size_t at = 0;
    while ((at = carry_.find('\x1b', at)) != std::string::npos) {
      const size_t end = carry_.find_first_not_of("[?;0123456789", at + 1);
      if (end == std::string::npos) break;  // the rest comes with the next read
      const std::string sequence = carry_.substr(at, end + 1 - at);
      if (sequence == "\x1b[?1049h") alternate_ = true;
      if (sequence == "\x1b[?1049l") alternate_ = false;
      int row = 0, column = 0;
      char final_byte = 0;
      if (alternate_ && std::sscanf(sequence.c_str(), "\x1b[%d;%d%c", &row, &column, &final_byte) == 3 &&
          final_byte == 'H') {
        ++moves_;
        top_ = std::min(top_, row - 1);
        bottom_ = std::max(bottom_, row - 1);
        left_ = std::min(left_, column - 1);
        right_ = std::max(right_, column - 1);
      }
      at = end + 1;
    }
    carry_.erase(0, at);  // a sequence begun stays for the next read
  }
  bool welcome_page_shown_ = false;
  bool alternate_ = false;
  int moves_ = 0;
  int top_ = INT32_MAX, bottom_ = -1, left_ = INT32_MAX, right_ = -1;

 private:
  std::string text_;
  std::string carry_;
};

// Peak and present resident memory of a process, in KiB, from /proc.
long StatusKib(int pid, const std::string& field) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::string_view(line).substr(0, field.size() + 1) == field + ":") kib = std::atol(line + field.size() + 1);
  }
  std::fclose(status);
  return kib;
}

// On pseudo-terminals of 10000x10000 and 40000x60000 cells the show in 640x480 takes the memory it takes on a
// terminal just large enough to show each of its pixels, and its picture is centred. The memory is read at its peak,
// and a run that grows past any sense is stopped.
TEST(TerminalEndToEnd, OnAHugeTerminalTheShowTakesTheMemoryOfItsModeAndIsCentred) {
  constexpr long kStoppedAboveKib = 1024 * 1024;
  // 640x480 in half blocks: 640 cells by 240 rows at most, however large the terminal.
  constexpr int kPictureColumns = 640;
  constexpr int kPictureRows = 240;
  const struct {
    int columns, rows;
  } sizes[] = {{kPictureColumns + 20, kPictureRows + 10}, {10000, 10000}, {40000, 60000}};
  long full_resolution_peak_kib = -1;
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    SCOPED_TRACE(name);
    HugeScreenWatch screen;
    SilentTerminal terminal("xterm-256color", "C.UTF-8", size.columns, size.rows,
                            [&](std::string_view bytes) { screen.Watch(bytes); });
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.ReadUntil([&](const ScreenModel&) { return screen.welcome_page_shown_; }, kScreenTimeoutMs))
        << "no welcome page";
    terminal.Type("2");
    long peak_kib = 0;
    bool stopped = false;
    terminal.ReadUntil(
        [&](const ScreenModel&) {
          peak_kib = std::max(peak_kib, StatusKib(terminal.Pid(), "VmRSS"));
          stopped = peak_kib > kStoppedAboveKib;
          return stopped || screen.moves_ >= 200 || !terminal_testing::ProcessAlive(terminal.Pid());
        },
        kScreenTimeoutMs);
    if (stopped) kill(terminal.Pid(), SIGKILL);
    ASSERT_FALSE(stopped) << "resident memory past " << kStoppedAboveKib / 1024 << " MiB";
    ASSERT_GE(screen.moves_, 200) << "the show drew too little";
    peak_kib = std::max(peak_kib, StatusKib(terminal.Pid(), "VmHWM"));
    RecordProperty("peak_resident_kib_" + name, std::to_string(peak_kib));
    terminal.Type("q");
    EXPECT_EQ(terminal.ExitCode(kScreenTimeoutMs), 0);
    const int top = (size.rows - kPictureRows) / 2;
    const int left = (size.columns - kPictureColumns) / 2;
    EXPECT_GE(screen.top_, top);
    EXPECT_LT(screen.bottom_, top + kPictureRows);
    EXPECT_GE(screen.left_, left);
    EXPECT_LT(screen.right_, left + kPictureColumns);
    if (full_resolution_peak_kib < 0) {
      full_resolution_peak_kib = peak_kib;
    } else {
      EXPECT_LE(peak_kib, full_resolution_peak_kib + 8 * 1024)
          << "the peak on a terminal just large enough: " << full_resolution_peak_kib << " KiB";
    }
  }
}

// A string without end from a hostile or broken peer: ten thousand fives after ESC P at the menu. They are part
// of the string, past its cap as well, and none of them is typed; the five typed after the string ended is.
TEST(TerminalEndToEnd, AnEndlessStringTypesNothingOfItsTail) {
  SilentTerminal terminal("xterm-256color", "C");
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.ReadUntil([](const ScreenModel& model) { return model.CursorRow() == 14; }, kScreenTimeoutMs))
      << "no welcome page";
  terminal.Type("\x1bP" + std::string(10'000, '5'));
  // Past the decoder's wait for the rest the string has ended; the program is still at its menu.
  EXPECT_FALSE(
      terminal.ReadUntil([&](const ScreenModel&) { return !terminal_testing::ProcessAlive(terminal.Pid()); }, 1500))
      << "the fives were typed: the program ended";
  EXPECT_EQ(terminal.Model().RowText(21).substr(0, 80), Padded(kWelcomeRows[19]));
  terminal.Type("5");
  EXPECT_EQ(terminal.ExitCode(kScreenTimeoutMs), 0);
  EXPECT_EQ(terminal.Model().RowText(3).substr(0, 34), kFarewell);
}

// The answer to the start-up's attributes query over a slow line, late and in two pieces 150 ms apart: the rest is
// waited for once its introducer came, and none of it is typed (its "2" would start the show in 640x480, and the
// key after it end the show).
TEST(TerminalEndToEnd, AnAnswerInPiecesFarApartTypesNothing) {
  SilentTerminal terminal("xterm-256color", "C");
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.ReadUntil([](const ScreenModel& model) { return model.CursorRow() == 14; }, kScreenTimeoutMs))
      << "no welcome page";
  terminal.Type("\x1b[?6");
  terminal.ReadUntil([](const ScreenModel&) { return false; }, 150);
  terminal.Type("2;22c");
  terminal.ReadUntil([](const ScreenModel&) { return false; }, 1000);
  ASSERT_TRUE(terminal_testing::ProcessAlive(terminal.Pid())) << "the answer's keys started the show and ended it";
  EXPECT_FALSE(terminal.Model().OnAlternateScreen()) << "the answer's 2 started the show";
  EXPECT_EQ(terminal.Model().RowText(21).substr(0, 80), Padded(kWelcomeRows[19]));
  terminal.Type("5");
  EXPECT_EQ(terminal.ExitCode(kScreenTimeoutMs), 0);
  EXPECT_EQ(terminal.Model().RowText(3).substr(0, 34), kFarewell);
}

}  // namespace
