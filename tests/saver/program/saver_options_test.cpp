// The screen saver's command line as a table: each line of arguments with the
// window it picks and the mode, or the error it gives; then the choice of the
// window with and without the daemon's XSCREENSAVER_WINDOW, and the default mode.
#include "app/saver/saver_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParseCase {
  std::vector<std::string> arguments;
  SaverTarget target;
  uint64_t window_id;
  int mode_width;     // 0: no --mode
  const char* error;  // a part of the message; nullptr when the line is valid
};

std::string Joined(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
  return "\"" + line + "\"";
}

TEST(SaverOptions, EachCommandLineGivesItsWindowAndModeOrItsError) {
  using T = SaverTarget;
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
  };
  for (const ParseCase& line : cases) {
    const SaverOptionsParse parse = ParseSaverOptions(line.arguments);
    SCOPED_TRACE(Joined(line.arguments));
    if (line.error != nullptr) {
      EXPECT_FALSE(parse.Valid());
      EXPECT_NE(parse.error.find(line.error), std::string::npos) << parse.error;
      EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "one line";
      continue;
    }
    ASSERT_TRUE(parse.Valid()) << parse.error;
    EXPECT_EQ(parse.options.target, line.target);
    EXPECT_EQ(parse.options.window_id, line.window_id);
    EXPECT_EQ(parse.options.mode == nullptr ? 0 : parse.options.mode->screen_width, line.mode_width);
  }
}

TEST(SaverOptions, HelpIsAskedForWithEitherSpellingAndNamesEveryOption) {
  for (const char* spelling : {"--help", "-help", "-h", "--h"}) {
    EXPECT_TRUE(ParseSaverOptions({spelling}).options.help) << spelling;
  }
  const std::string help = SaverHelpText();
  for (const char* option : {"--window-id ID", "--root", "--window ", "--mode MODE", "--help", "XSCREENSAVER_WINDOW",
                             "320x200, 640x480, 800x600 or 1024x768", "Exit status"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

struct WindowCase {
  std::vector<std::string> arguments;
  const char* daemon_window;  // XSCREENSAVER_WINDOW, nullptr when unset
  SaverWindow::Kind kind;
  uint64_t window_id;
  bool started_by_daemon;
  bool error;
};

// A daemon started the saver when it gave --root or XSCREENSAVER_WINDOW.
TEST(SaverWindowChoice, WindowIdFirstThenTheDaemonsWindowThenRootOrAWindowOfItsOwn) {
  using K = SaverWindow::Kind;
  const std::vector<WindowCase> cases = {
      {{}, nullptr, K::kOwnWindow, 0, false, false},
      {{}, "", K::kOwnWindow, 0, false, false},
      {{}, "0x600003", K::kWindowId, 0x600003, true, false},
      {{}, "6291459", K::kWindowId, 6291459, true, false},
      {{"--root"}, nullptr, K::kRoot, 0, true, false},
      {{"--root"}, "0x600003", K::kWindowId, 0x600003, true, false},
      {{"--window-id", "0x500001"}, nullptr, K::kWindowId, 0x500001, false, false},
      {{"--window-id", "0x500001"}, "0x600003", K::kWindowId, 0x500001, true, false},
      {{"--window"}, "0x600003", K::kOwnWindow, 0, false, false},
      {{}, "window", K::kOwnWindow, 0, true, true},
      {{"--root"}, "0x", K::kOwnWindow, 0, true, true},
  };
  for (const WindowCase& line : cases) {
    SCOPED_TRACE(Joined(line.arguments) +
                 " with XSCREENSAVER_WINDOW=" + (line.daemon_window != nullptr ? line.daemon_window : "(unset)"));
    const SaverOptionsParse parse = ParseSaverOptions(line.arguments);
    ASSERT_TRUE(parse.Valid()) << parse.error;
    const SaverWindow window = ChooseSaverWindow(parse.options, line.daemon_window);
    EXPECT_EQ(!window.error.empty(), line.error) << window.error;
    if (line.error) continue;
    EXPECT_EQ(window.kind, line.kind);
    EXPECT_EQ(window.window_id, line.window_id);
    EXPECT_EQ(window.started_by_daemon, line.started_by_daemon);
  }
}

TEST(SaverModeChoice, TheLargestModeWhoseWidthFitsTheWindowAndTheSmallestBelowThem) {
  const std::vector<std::pair<int, int>> width_and_mode = {
      {100, 320}, {319, 320},  {320, 320},   {639, 320},   {640, 640},   {799, 640},
      {800, 800}, {1023, 800}, {1024, 1024}, {1366, 1024}, {1920, 1024}, {3840, 1024},
  };
  for (const auto& [window_width, mode_width] : width_and_mode) {
    EXPECT_EQ(LargestModeFitting(window_width).screen_width, mode_width) << window_width;
  }
}

}  // namespace
