// The screen saver's command line as a table: each line of arguments with the
// window it picks and the mode, or the error it gives; then the choice of the
// window with and without the daemon's XSCREENSAVER_WINDOW, and the default mode.
#include "app/saver/saver_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table. target, window_id and mode_width are compared only when error is nullptr;
// a row with an error stops after its message is checked, so the kChosenByDaemon, 0, 0 in those
// rows says nothing about what the parser leaves in its options.
struct ParseCase {
  std::vector<std::string> arguments;
  SaverTarget target;
  uint64_t window_id;
  // Stands for the whole mode by its screen width: 640 means 640x480.
  int mode_width;     // 0: no --mode
  const char* error;  // a part of the message; nullptr when the line is valid
};

// Names a row in the failure trace. A space goes in only once the line has text, so {"--mode",
// "320x200"} becomes "--mode 320x200" in quotes, and an empty list shows as a bare pair of quotes.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
  return "\"" + line + "\"";
}

TEST(SaverOptions, EachCommandLineGivesItsWindowAndModeOrItsError) {
  using T = SaverTarget;
  // The valid rows fix the spellings: one dash or two, a value as the next argument or after "=",
  // window numbers in decimal or hex with 0x or 0X. A repeated option takes its last value, so
  // "--window-id 7 --window-id 9" gives 9. Zero, a sign, trailing letters and a number too long
  // for 64 bits are refused, and so are mixed targets such as --window with --root; only --root
  // followed by --window-id is accepted, and the id wins.
  const std::vector<ParseCase> cases = {
      {{}, T::kChosenByDaemon, 0, 0, nullptr},
      {{"--root"}, T::kRoot, 0, 0, nullptr},
      {{"-root"}, T::kRoot, 0, 0, nullptr},
      {{"--window"}, T::kOwnWindow, 0, 0, nullptr},
      {{"--window-id", "4194311"}, T::kWindowId, 4194311, 0, nullptr},
      {{"--window-id", "0x400007"}, T::kWindowId, 0x400007, 0, nullptr},
      {{"-window-id", "0X1A"}, T::kWindowId, 0x1A, 0, nullptr},
      {{"--window-id=0x2c00003"}, T::kWindowId, 0x2c00003, 0, nullptr},
      // xscreensaver-settings' preview adds --window-id to the command, which may still say --root.
      {{"--root", "--window-id", "0x400007"}, T::kWindowId, 0x400007, 0, nullptr},
      {{"--window-id", "7", "--window-id", "9"}, T::kWindowId, 9, 0, nullptr},
      {{"--mode", "320x200"}, T::kChosenByDaemon, 0, 320, nullptr},
      {{"--root", "--mode", "640x480"}, T::kRoot, 0, 640, nullptr},
      {{"--mode=800x600"}, T::kChosenByDaemon, 0, 800, nullptr},
      {{"-mode", "1024x768", "--mode", "320x200"}, T::kChosenByDaemon, 0, 320, nullptr},
      {{"--help"}, T::kChosenByDaemon, 0, 0, nullptr},
      {{"--bogus"}, T::kChosenByDaemon, 0, 0, "unknown option \"--bogus\""},
      {{"-"}, T::kChosenByDaemon, 0, 0, "unexpected argument \"-\""},
      {{"0x400007"}, T::kChosenByDaemon, 0, 0, "unexpected argument \"0x400007\""},
      {{"--window-id"}, T::kChosenByDaemon, 0, 0, "--window-id needs a window number"},
      {{"--window-id", "dog"},
       T::kChosenByDaemon,
       0,
       0,
       "--window-id wants a window number in decimal or 0x hex, not \"dog\""},
      {{"--window-id", "0x"}, T::kChosenByDaemon, 0, 0, "not \"0x\""},
      {{"--window-id", "12ab"}, T::kChosenByDaemon, 0, 0, "not \"12ab\""},
      {{"--window-id", "0"}, T::kChosenByDaemon, 0, 0, "not \"0\""},
      {{"--window-id", "-5"}, T::kChosenByDaemon, 0, 0, "not \"-5\""},
      {{"--window-id", "99999999999999999999999"}, T::kChosenByDaemon, 0, 0, "not \"99999999999999999999999\""},
      {{"--mode"}, T::kChosenByDaemon, 0, 0, "--mode needs a mode: 320x200, 640x480, 800x600 or 1024x768"},
      {{"--mode", "1280x1024"},
       T::kChosenByDaemon,
       0,
       0,
       "--mode wants 320x200, 640x480, 800x600 or 1024x768, not \"1280x1024\""},
      {{"--mode", "640X480"}, T::kChosenByDaemon, 0, 0, "not \"640X480\""},
      {{"--root=yes"}, T::kChosenByDaemon, 0, 0, "--root takes no value"},
      {{"--window", "--root"}, T::kChosenByDaemon, 0, 0, "--window draws in a window of its own"},
      {{"--window-id", "5", "--window"}, T::kChosenByDaemon, 0, 0, "--window draws in a window of its own"},
      {{"--terminal"}, T::kTerminal, 0, 0, nullptr},
      {{"-terminal", "--mode", "640x480"}, T::kTerminal, 0, 640, nullptr},
      {{"--terminal=yes"}, T::kChosenByDaemon, 0, 0, "--terminal takes no value"},
      {{"--terminal", "--root"}, T::kChosenByDaemon, 0, 0, "--terminal draws in the terminal"},
      {{"--window-id", "5", "--terminal"}, T::kChosenByDaemon, 0, 0, "--terminal draws in the terminal"},
      {{"--window", "--terminal"}, T::kChosenByDaemon, 0, 0, "--terminal draws in the terminal"},
      {{"--output", "HDMI-A-1"}, T::kOutput, 0, 0, nullptr},
      {{"--output=DP-2", "--mode", "800x600"}, T::kOutput, 0, 800, nullptr},
      {{"--output"}, T::kChosenByDaemon, 0, 0, "--output needs an output's name"},
      {{"--output="}, T::kChosenByDaemon, 0, 0, "--output needs an output's name"},
      {{"--output", "DP-1", "--root"}, T::kChosenByDaemon, 0, 0, "--output covers a Wayland output"},
      {{"--terminal", "--output", "DP-1"}, T::kChosenByDaemon, 0, 0, "--terminal draws in the terminal"},
  };
  for (const ParseCase& line : cases) {
    const SaverOptionsParse parse = ParseSaverOptions(line.arguments);
    SCOPED_TRACE(Joined(line.arguments));
    if (line.error != nullptr) {
      EXPECT_FALSE(parse.Valid());
      // A part of the message is enough, so a row can name just the telling end, such as the
      // refused text in its quotes.
      EXPECT_NE(parse.error.find(line.error), std::string::npos) << parse.error;
      EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "one line";
      // The options of a refused line are not looked at.
      continue;
    }
    // ASSERT leaves the whole test here, so the rows after a wrongly refused line are not run; the
    // EXPECT checks below let the loop go on.
    ASSERT_TRUE(parse.Valid()) << parse.error;
    EXPECT_EQ(parse.options.target, line.target);
    EXPECT_EQ(parse.options.window_id, line.window_id);
    // No mode chosen is a null pointer, which is turned into the table's 0 before the width is
    // read.
    EXPECT_EQ(parse.options.mode == nullptr ? 0 : parse.options.mode->screen_width, line.mode_width);
  }
}

TEST(SaverOptions, HelpIsAskedForWithEitherSpellingAndNamesEveryOption) {
  for (const char* spelling : {"--help", "-help", "-h", "--h"}) {
    // Only the help flag is checked here, whichever of the four spellings set it.
    EXPECT_TRUE(ParseSaverOptions({spelling}).options.help) << spelling;
  }
  const std::string help = SaverHelpText();
  // "--window " ends in a space on purpose: without it the text of "--window-id ID" would satisfy
  // the search and a missing --window would go unnoticed.
  for (const char* option :
       {"--window-id ID", "--root", "--window ", "--terminal", "--mode MODE", "--help", "XSCREENSAVER_WINDOW",
        "WAYLAND_DISPLAY", "320x200, 640x480, 800x600 or 1024x768", "Exit status"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// One row: the command line and the two environment values go in, the chosen window comes out.
// When error is true, kind, window_id and started_by_daemon are not compared.
struct WindowCase {
  std::vector<std::string> arguments;
  // An empty value counts as unset too: the row with "" for both variables gives the same window
  // as the row with nullptr for both.
  const char* daemon_window;    // XSCREENSAVER_WINDOW, nullptr when unset
  const char* wayland_display;  // WAYLAND_DISPLAY, nullptr when unset
  SaverWindow::Kind kind;
  uint64_t window_id;
  bool started_by_daemon;
  bool error;
};

// A daemon started the saver when it gave --root or XSCREENSAVER_WINDOW.
TEST(SaverWindowChoice, WindowIdFirstThenTheDaemonsWindowThenRootOrAWindowOfItsOwn) {
  using K = SaverWindow::Kind;
  // The rows fix the order of choice. --window-id, --window, --terminal and --output come before
  // the daemon's window, which comes before --root; after these a set WAYLAND_DISPLAY gives the
  // Wayland outputs, and last comes a window of its own. 0x600003 and 6291459 are the same number,
  // in both spellings a daemon may use. With the variable set, --window-id still counts as started
  // by the daemon, but --window and --terminal do not. A variable that holds no number is an error
  // even beside --root.
  const std::vector<WindowCase> cases = {
      {{}, nullptr, nullptr, K::kOwnWindow, 0, false, false},
      {{}, "", "", K::kOwnWindow, 0, false, false},
      {{}, "0x600003", nullptr, K::kWindowId, 0x600003, true, false},
      {{}, "6291459", nullptr, K::kWindowId, 6291459, true, false},
      {{"--root"}, nullptr, nullptr, K::kRoot, 0, true, false},
      {{"--root"}, "0x600003", nullptr, K::kWindowId, 0x600003, true, false},
      {{"--window-id", "0x500001"}, nullptr, nullptr, K::kWindowId, 0x500001, false, false},
      {{"--window-id", "0x500001"}, "0x600003", nullptr, K::kWindowId, 0x500001, true, false},
      {{"--window"}, "0x600003", nullptr, K::kOwnWindow, 0, false, false},
      {{}, "window", nullptr, K::kOwnWindow, 0, true, true},
      {{"--root"}, "0x", nullptr, K::kOwnWindow, 0, true, true},
      // On Wayland, as an idle daemon starts it (through a shell that is gone at once, so it is not the daemon's
      // child to end with it): every output; a daemon's X window or an option still come first.
      {{}, nullptr, "wayland-1", K::kWaylandOutputs, 0, false, false},
      {{"--mode", "320x200"}, nullptr, "wayland-1", K::kWaylandOutputs, 0, false, false},
      {{}, "0x600003", "wayland-1", K::kWindowId, 0x600003, true, false},
      {{"--root"}, nullptr, "wayland-1", K::kRoot, 0, true, false},
      {{"--window"}, nullptr, "wayland-1", K::kOwnWindow, 0, false, false},
      {{"--window-id", "0x500001"}, nullptr, "wayland-1", K::kWindowId, 0x500001, false, false},
      {{"--output", "HDMI-A-1"}, nullptr, "wayland-1", K::kWaylandOutput, 0, false, false},
      {{"--terminal"}, "0x600003", "wayland-1", K::kTerminal, 0, false, false},
      {{"--terminal"}, nullptr, nullptr, K::kTerminal, 0, false, false},
  };
  for (const WindowCase& line : cases) {
    // A null pointer must not be added to a string, so an unset variable is written as "(unset)",
    // which also tells it from an empty one.
    SCOPED_TRACE(Joined(line.arguments) +
                 " with XSCREENSAVER_WINDOW=" + (line.daemon_window != nullptr ? line.daemon_window : "(unset)") +
                 " WAYLAND_DISPLAY=" + (line.wayland_display != nullptr ? line.wayland_display : "(unset)"));
    const SaverOptionsParse parse = ParseSaverOptions(line.arguments);
    ASSERT_TRUE(parse.Valid()) << parse.error;
    // The environment values go in as plain arguments, so the rows need not change the test's own
    // environment and cannot affect each other through it.
    const SaverWindow window = ChooseSaverWindow(parse.options, line.daemon_window, line.wayland_display);
    // Only whether there is an error is compared; its text is checked where the real program is
    // run with a wrong XSCREENSAVER_WINDOW.
    EXPECT_EQ(!window.error.empty(), line.error) << window.error;
    if (line.error) continue;
    EXPECT_EQ(window.kind, line.kind);
    EXPECT_EQ(window.window_id, line.window_id);
    EXPECT_EQ(window.started_by_daemon, line.started_by_daemon);
    // The choice must hand the output's name on unchanged, whichever kind of window was picked.
    EXPECT_EQ(window.output_name, parse.options.output_name);
  }
}

// The arguments are built anew rather than copied: -mode=640x480 comes back as the two words
// "--mode" and "640x480", and with no mode chosen there is no --mode, so the started saver picks
// its own.
TEST(SaverOutputCommand, EachOutputsSaverIsToldItsOutputAndTheModeChosen) {
  EXPECT_EQ(OutputSaverArguments(ParseSaverOptions({}).options, "HEADLESS-2"),
            (std::vector<std::string>{"--output", "HEADLESS-2"}));
  EXPECT_EQ(OutputSaverArguments(ParseSaverOptions({"-mode=640x480"}).options, "DP-1"),
            (std::vector<std::string>{"--output", "DP-1", "--mode", "640x480"}));
}

TEST(SaverModeChoice, TheLargestModeWhoseWidthFitsTheWindowAndTheSmallestBelowThem) {
  // Window width first, then the width of the mode expected. The pairs stand on both sides of each
  // limit: 639 still gives 320 and 640 gives 640. A window of 100 is narrower than the smallest
  // mode and gets it all the same.
  const std::vector<std::pair<int, int>> width_and_mode = {
      {100, 320}, {319, 320},  {320, 320},   {639, 320},   {640, 640},   {799, 640},
      {800, 800}, {1023, 800}, {1024, 1024}, {1366, 1024}, {1920, 1024}, {3840, 1024},
  };
  for (const auto& [window_width, mode_width] : width_and_mode) {
    EXPECT_EQ(LargestModeFitting(window_width).screen_width, mode_width) << window_width;
  }
}

// A mode fits when the picture has at least half as many rows as the mode: 240 rows are half of
// 480 and give 640x480, while 239 fall back to 320x200. In the same way 300 is half of 600 and 384
// half of 768. Below 100 rows not even 320x200 keeps half, but it is still the answer.
TEST(SaverModeChoice, InATerminalTheLargestModeThatKeepsHalfItsRowsAndTheSmallestBelowThem) {
  // Picture rows: twice the terminal's rows with half blocks, as the 4:3 area leaves them.
  const std::vector<std::pair<int, int>> rows_and_mode = {
      {1, 320},   {48, 320},  {99, 320},  {100, 320},  {239, 320},   {240, 640},
      {299, 640}, {300, 800}, {383, 800}, {384, 1024}, {2000, 1024},
  };
  for (const auto& [picture_rows, mode_width] : rows_and_mode) {
    EXPECT_EQ(LargestModeKeepingHalfItsRows(picture_rows).screen_width, mode_width) << picture_rows;
  }
}

}  // namespace
