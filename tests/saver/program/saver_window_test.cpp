// The real saver under Xvfb: drawing the sequence from its window's start
// point in windows a test makes, on the root window and in a window of its
// own; following a resize; ending on a destroyed window, on signals, with the
// daemon that started it and on a key in its own window; leaving the X
// server's screen saver alone; and the wrong command lines that draw nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "app/saver/start_point.h"
#include "show/mode_table.h"
#include "tests/saver/program/saver_process.h"
#include "tests/saver/program/shown_sequence.h"
#include "tests/saver/program/test_window.h"
#include "tests/support/child_processes.h"
#include "tests/support/x_server.h"

namespace saver_e2e {
namespace {

using testing_support::ScreenSize;
using testing_support::WaitFor;
using testing_support::XServer;

// Must differ from black: the test of refused command lines counts the pixels of value 0 outside
// the window, and a black window would add its own to that count.
constexpr uint32_t kWindowBackground = 0x336699;
// Enough steps that the positions of many lights, not only the first, are checked.
constexpr uint64_t kStepsWorthChecking = 20;

// Gives a reference into ModeTable. A width that is not in the table gives the first mode instead
// of an error, so a row with a mistyped width would wait for the wrong show.
const ModeChoice& Mode(int width) {
  for (const ModeChoice& mode : ModeTable) {
    if (mode.screen_width == width) return mode;
  }
  return ModeTable.front();
}

// Waits until the screen shows `expected`; returns the steps it showed.
std::optional<uint64_t> WaitForShow(const XServer& server, const ExpectedShow& expected, int timeout_ms = 15000) {
  // Lives outside the lambda, so the result for the last screenshot looked at is still there after
  // the wait.
  std::optional<uint64_t> steps;
  server.WaitForScreen(
      0,
      [&](const Screenshot& shot) {
        steps = StepsShown(shot, expected);
        return steps && *steps >= kStepsWorthChecking;
      },
      timeout_ms);
  // The threshold is tested again because the wait may also have ended by its timeout, with
  // nothing recognised or with fewer than 20 steps. The caller then gets nothing rather than a
  // count too small to prove much.
  return steps && *steps >= kStepsWorthChecking ? steps : std::nullopt;
}

// The area is in screen coordinates, as the screenshot covers the screen and not the window. One
// pixel of another colour is enough for false; an area without pixels gives true.
bool OnlyBackground(const Screenshot& shot, const Box& area) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (shot.At(x, y) != kWindowBackground) return false;
    }
  }
  return true;
}

// Where a case draws: a window the test makes, or the root window.
struct DrawCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // be unique in its suite.
  const char* name;
  ScreenSize screen;
  std::optional<Box> window;           // nothing: the root window
  std::vector<std::string> arguments;  // "{window}" stands for the window's id
  bool window_by_environment;          // the window's id in XSCREENSAVER_WINDOW, as a daemon passes it
  // The mode expected on the screen, whether the arguments ask for it or the saver picks it by the
  // width.
  int mode_width;
};

// Replaces only an argument that is the placeholder and nothing else: "--window-id={window}" would
// reach the saver unchanged, so the rows give the id as an argument of its own.
std::vector<std::string> WithWindow(const std::vector<std::string>& arguments, const std::string& window) {
  std::vector<std::string> result;
  for (const std::string& argument : arguments) result.push_back(argument == "{window}" ? window : argument);
  return result;
}

class SaverDraws : public testing::TestWithParam<DrawCase> {};

// Without --mode the width decides: 700 pixels hold the 640 mode but not the 800 one, and the 1024
// wide root gets 1024. A chosen mode stands even where a larger one would fit, as 320x200 does in
// the window of 640x480. With the window in the environment, --root draws in that window and not
// on the root.
INSTANTIATE_TEST_SUITE_P(
    Windows, SaverDraws,
    testing::Values(
        DrawCase{"WindowIdInTheLargestModeThatFits",
                 {1024, 768},
                 Box{40, 30, 640, 480},
                 {"--window-id", "{window}"},
                 false,
                 640},
        DrawCase{"WindowIdInDecimal", {1024, 768}, Box{300, 200, 700, 500}, {"-window-id", "{window}"}, false, 640},
        DrawCase{"SmallPreviewPane", {1024, 768}, Box{500, 400, 320, 240}, {"--window-id", "{window}"}, false, 320},
        DrawCase{"ModeChosen",
                 {1024, 768},
                 Box{0, 0, 640, 480},
                 {"--window-id", "{window}", "--mode", "320x200"},
                 false,
                 320},
        DrawCase{"DaemonsWindowWithoutOptions", {1024, 768}, Box{100, 50, 800, 600}, {}, true, 800},
        DrawCase{"DaemonsWindowBeforeTheRoot", {1024, 768}, Box{100, 50, 800, 600}, {"--root"}, true, 800},
        DrawCase{"Root", {1024, 768}, std::nullopt, {"--root"}, false, 1024},
        DrawCase{"RootOfAWideScreen", {1280, 720}, std::nullopt, {"--root", "--mode=800x600"}, false, 800}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_P(SaverDraws, TheSequenceFromTheWindowsStartPointFillingItByTheFourToThreeRule) {
  const DrawCase& draw = GetParam();
  // Server, window and saver are made in this order and destroyed in the reverse one, so the saver
  // is ended while its window and display still exist.
  XServer server({draw.screen});
  ASSERT_TRUE(server.Running());
  std::optional<TestWindow> window;
  Box area{0, 0, draw.screen.width, draw.screen.height};
  if (draw.window) {
    window.emplace(server.DisplayName(), *draw.window, kWindowBackground);
    ASSERT_TRUE(window->Made());
    area = *draw.window;
  }
  const std::string id = window ? window->IdText() : "";
  // An empty last argument leaves XSCREENSAVER_WINDOW unset, so the window's id reaches the saver
  // by one way only: its arguments or the environment.
  SaverProcess saver(server.DisplayName(), WithWindow(draw.arguments, id), draw.window_by_environment ? id : "");
  // The start point comes from the position of the window's corner, so a window at 40, 30 is
  // checked against the sequence for that place. The root window counts as one at 0, 0.
  const ExpectedShow expected{Mode(draw.mode_width), StartDrawsFor(0, area.x, area.y), area};
  const std::optional<uint64_t> steps = WaitForShow(server, expected);
  EXPECT_TRUE(steps) << "not the show from draw " << expected.start_draws << " in " << draw.mode_width
                     << " mode: " << DescribeWindow(server.TakeScreenshot(), area) << "; " << saver.ErrorOutput();
  EXPECT_TRUE(saver.Children().empty());
  // A wait of 0 ms only asks: no value means that the saver still runs.
  EXPECT_FALSE(saver.WaitForEnd(0)) << saver.ErrorOutput();
}

TEST(SaverInAWindow, FollowsAResizeOfTheWindowAndGoesOnWithTheSameShow) {
  // Large enough for the doubled window: from 40, 30 it reaches 1320 by 990.
  XServer server({{1400, 1050}});
  ASSERT_TRUE(server.Running());
  TestWindow window(server.DisplayName(), Box{40, 30, 640, 480}, kWindowBackground);
  ASSERT_TRUE(window.Made());
  SaverProcess saver(server.DisplayName(), {"--window-id", window.IdText()});
  // The start draws are worked out once, from the first position, and stay the same below; only
  // the window's area changes with each size.
  ExpectedShow expected{Mode(640), StartDrawsFor(0, 40, 30), window.Area()};
  const std::optional<uint64_t> before = WaitForShow(server, expected);
  ASSERT_TRUE(before) << DescribeWindow(server.TakeScreenshot(), window.Area()) << "; " << saver.ErrorOutput();

  // Twice as wide and high, and then smaller than the mode: the 640x480 show keeps its mode and fills each.
  for (const ScreenSize& size : {ScreenSize{1280, 960}, ScreenSize{400, 300}}) {
    window.Resize(size.width, size.height);
    // The area is read again after the resize, since the picture is looked for where the window is
    // now.
    expected.window = window.Area();
    const std::optional<uint64_t> after = WaitForShow(server, expected);
    ASSERT_TRUE(after) << size.width << "x" << size.height << ": "
                       << DescribeWindow(server.TakeScreenshot(), window.Area()) << "; " << saver.ErrorOutput();
    // Steps are counted from the start point, so fewer than were seen before the first resize
    // would mean that the show began anew. Both sizes are held against that first count.
    EXPECT_GE(*after, *before) << "the show started again instead of going on";
  }
}

TEST(SaverInAWindow, ItsDestructionEndsTheSaverWithExitCode0AndNoProcessLeft) {
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  TestWindow window(server.DisplayName(), Box{0, 0, 640, 480}, kWindowBackground);
  SaverProcess saver(server.DisplayName(), {"--window-id", window.IdText()});
  // The window may go only once the saver is drawing in it. Destroyed earlier, it could be missing
  // when the saver looks for it, and that is the refusal with exit code 2.
  ASSERT_TRUE(WaitForShow(server, ExpectedShow{Mode(640), 0, window.Area()})) << saver.ErrorOutput();
  window.Destroy();
  const std::optional<testing_support::ProcessEnd> end = saver.WaitForEnd();
  ASSERT_TRUE(end) << "the saver still runs without its window";
  // Told apart from an end by a signal, for which the exit code below would mean nothing.
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 0) << saver.ErrorOutput();
  EXPECT_EQ(saver.ErrorOutput(), "");
  EXPECT_TRUE(testing_support::ProcessEnded(saver.Pid()));
}

class SaverSignals : public testing::TestWithParam<int> {};

// sigabbrev_np gives the name without SIG, so the tests end in TERM, INT and HUP.
INSTANTIATE_TEST_SUITE_P(Ends, SaverSignals, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST_P(SaverSignals, EndTheSaverByThatSignalLeavingItsWindowAsItWasAndNoProcess) {
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  TestWindow window(server.DisplayName(), Box{0, 0, 640, 480}, kWindowBackground);
  SaverProcess saver(server.DisplayName(), {"--window-id", window.IdText()});
  ASSERT_TRUE(WaitForShow(server, ExpectedShow{Mode(640), 0, window.Area()})) << saver.ErrorOutput();
  ASSERT_TRUE(saver.Children().empty());
  kill(saver.Pid(), GetParam());
  const std::optional<testing_support::ProcessEnd> end = saver.WaitForEnd();
  ASSERT_TRUE(end) << "the saver still runs after " << sigabbrev_np(GetParam());
  // The saver must die of the signal itself, so that whoever waits for it sees the signal.
  // Catching it and leaving with a code such as 143 for SIGTERM would fail here.
  EXPECT_FALSE(end->exited) << "exit code " << end->exit_code;
  EXPECT_EQ(end->signal_number, GetParam());
  EXPECT_EQ(saver.ErrorOutput(), "");
  // The window belongs to the daemon: still mapped, and still showing the last lights rather than its background.
  EXPECT_TRUE(window.Mapped());
  const Screenshot shot = server.TakeScreenshot();
  EXPECT_FALSE(OnlyBackground(shot, window.Area()));
}

// The two starts are the ones that count as a daemon's: the window named in the environment, and
// --root.
struct DaemonStart {
  const char* name;
  std::vector<std::string> arguments;
  bool names_the_window;  // XSCREENSAVER_WINDOW names the test's window
};

// GoogleTest finds this by the type's namespace and prints the name for a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const DaemonStart& start, std::ostream* out) { *out << start.name; }

class SaverStartedByADaemon : public testing::TestWithParam<DaemonStart> {};

INSTANTIATE_TEST_SUITE_P(Daemons, SaverStartedByADaemon,
                         testing::Values(DaemonStart{"WindowNamedInTheEnvironment", {}, true},
                                         DaemonStart{"RootWindow", {"--root"}, false}),
                         [](const testing::TestParamInfo<DaemonStart>& info) { return std::string(info.param.name); });

// A shell plays the daemon that starts the saver and is killed with SIGKILL, which gives it no chance to stop the
// saver: the saver ends by itself.
TEST_P(SaverStartedByADaemon, EndsWhenTheDaemonIsKilled) {
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  std::optional<TestWindow> window;
  // Also picks the mode expected: the whole screen is 1024 wide, and the test's window, when there
  // is one, 640.
  Box drawn{0, 0, 1024, 768};
  if (GetParam().names_the_window) {
    window.emplace(server.DisplayName(), Box{0, 0, 640, 480}, kWindowBackground);
    drawn = window->Area();
  }
  testing_support::Launch daemon;
  // The word after the script becomes $0, here the saver, and the arguments added next become
  // "$@". Running it in the background and waiting keeps the shell alive as the saver's parent; a
  // shell that replaced itself with the saver would leave no daemon to kill.
  daemon.arguments = {"/bin/sh", "-c", "\"$0\" \"$@\" & wait", DAZZLE_BEADS_SAVER_BINARY};
  daemon.arguments.insert(daemon.arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  daemon.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + server.DisplayName()};
  if (window) daemon.environment.push_back("XSCREENSAVER_WINDOW=" + window->IdText());
  const pid_t daemon_pid = testing_support::StartProcess(daemon);
  ASSERT_GT(daemon_pid, 0);
  std::vector<pid_t> savers;
  // The list is filled inside the condition and used after the kill, when the shell can no longer
  // be asked for its children.
  ASSERT_TRUE(WaitFor([&] { return !(savers = testing_support::ChildrenOf(daemon_pid)).empty(); }, 5000));
  // Only an EXPECT, so that the kill and the clearing up below still happen when the show does not
  // appear.
  EXPECT_TRUE(WaitForShow(server, ExpectedShow{Mode(drawn.width), 0, drawn}));
  kill(daemon_pid, SIGKILL);
  // Collects the killed shell, which would otherwise stay as a zombie of this process.
  testing_support::WaitFor([&] { return testing_support::ReapIfEnded(daemon_pid).has_value(); }, 5000);
  EXPECT_TRUE(WaitFor([&] { return testing_support::ProcessEnded(savers[0]); }, 5000))
      << "the saver outlived its daemon";
  testing_support::ReapIfEnded(savers[0]);  // adopted by this process, when it takes orphans in
  testing_support::EndProcessGroup(daemon_pid);
}

TEST(SaverInAWindow, LeavesTheXServersOwnScreenSaverToComeOn) {
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  TestWindow window(server.DisplayName(), Box{0, 0, 640, 480}, kWindowBackground);
  SaverProcess saver(server.DisplayName(), {"--window-id", window.IdText()});
  ASSERT_TRUE(WaitForShow(server, ExpectedShow{Mode(640), 0, window.Area()})) << saver.ErrorOutput();
  // Set only when the lights are already drawn, so the server's idle time runs out while the saver
  // is at work. A saver that held it off or kept resetting it would let the 10 seconds pass.
  SetServerScreenSaverTimeout(server.DisplayName(), 1);
  EXPECT_TRUE(WaitFor([&] { return ServerScreenSaverOn(server.DisplayName()); }, 10000))
      << "the X server's screen saver never came on while the saver drew";
  EXPECT_FALSE(saver.WaitForEnd(0));
}

struct OwnWindowEnd {
  const char* name;
  std::vector<std::string> xdotool_arguments;  // after the window is found and focused
};

class SaverOwnWindow : public testing::TestWithParam<OwnWindowEnd> {};

INSTANTIATE_TEST_SUITE_P(Closes, SaverOwnWindow,
                         testing::Values(OwnWindowEnd{"Key", {"key", "x"}}, OwnWindowEnd{"Space", {"key", "space"}},
                                         OwnWindowEnd{"MouseButton", {"click", "1"}}),
                         [](const testing::TestParamInfo<OwnWindowEnd>& info) { return std::string(info.param.name); });

TEST_P(SaverOwnWindow, ShowsTheSequenceFullScreenUntilAKeyOrAButtonClosesIt) {
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  SaverProcess saver(server.DisplayName(), {"--window"});
  ASSERT_TRUE(WaitForShow(server, ExpectedShow{Mode(1024), 0, Box{0, 0, 1024, 768}}))
      << DescribeWindow(server.TakeScreenshot(), Box{0, 0, 1024, 768}) << "; " << saver.ErrorOutput();
  testing_support::Launch xdotool;
  // One xdotool command does the steps in order: it finds the visible window by its title, gives
  // it the focus and waits for that, and then sends the key or click added below. A key goes to
  // the window with the focus, so it must come last.
  xdotool.arguments = {"xdotool", "search",       "--sync",      "--onlyvisible",
                       "--name",  "Dazzle Beads", "windowfocus", "--sync"};
  xdotool.arguments.insert(xdotool.arguments.end(), GetParam().xdotool_arguments.begin(),
                           GetParam().xdotool_arguments.end());
  xdotool.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + server.DisplayName()};
  // Checks only that the tool came to an end; whether the key or button worked shows in the
  // saver's own end.
  EXPECT_TRUE(testing_support::RunTool(xdotool).ended);
  const std::optional<testing_support::ProcessEnd> end = saver.WaitForEnd();
  ASSERT_TRUE(end) << "the preview did not close";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 0) << saver.ErrorOutput();
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;  // "{window}" stands for the test's window
  const char* daemon_window;           // XSCREENSAVER_WINDOW; "{window}" likewise, "" for unset
  const char* message;                 // what the one line says, after the program's name
};

class SaverRefuses : public testing::TestWithParam<RefusedCase> {};

// Most rows fail while the arguments are read. 0x1ffffff0 is a valid number and is refused only
// when the display has no such window, whether it came from the option or from the environment.
// Rows that also name the test's window make sure that a usable window is not drawn in when
// another part of the line is wrong.
INSTANTIATE_TEST_SUITE_P(
    WrongCommandLines, SaverRefuses,
    testing::Values(
        RefusedCase{"UnknownOption", {"--window-id", "{window}", "--speed", "3"}, "", "unknown option \"--speed\""},
        RefusedCase{"StrayArgument", {"--root", "fast"}, "", "unexpected argument \"fast\""},
        RefusedCase{"ModeNotOffered",
                    {"--window-id", "{window}", "--mode", "1280x1024"},
                    "",
                    "--mode wants 320x200, 640x480, 800x600 or 1024x768, not \"1280x1024\""},
        RefusedCase{"ModeMissing", {"--window-id", "{window}", "--mode"}, "", "--mode needs a mode"},
        RefusedCase{"WindowIdNotANumber", {"--window-id", "preview"}, "", "--window-id wants a window number"},
        RefusedCase{"WindowIdMissing", {"--window-id"}, "", "--window-id needs a window number"},
        RefusedCase{"OwnWindowAndRoot", {"--window", "--root"}, "{window}", "--window draws in a window of its own"},
        RefusedCase{"NoSuchWindow", {"--window-id", "0x1ffffff0"}, "", "no window 0x1ffffff0 on the X display"},
        RefusedCase{"NoSuchDaemonWindow", {"--root"}, "0x1ffffff0", "no window 0x1ffffff0 on the X display"},
        RefusedCase{"DaemonWindowNotANumber", {}, "screen-0", "XSCREENSAVER_WINDOW holds no window number"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_P(SaverRefuses, WithExitCode2AndOneLineSayingWhyDrawingNothing) {
  const RefusedCase& refused = GetParam();
  XServer server({{1024, 768}});
  ASSERT_TRUE(server.Running());
  TestWindow window(server.DisplayName(), Box{0, 0, 640, 480}, kWindowBackground);
  const std::string daemon_window =
      std::string(refused.daemon_window) == "{window}" ? window.IdText() : refused.daemon_window;
  SaverProcess saver(server.DisplayName(), WithWindow(refused.arguments, window.IdText()), daemon_window);
  const std::optional<testing_support::ProcessEnd> end = saver.WaitForEnd();
  ASSERT_TRUE(end) << "the saver runs";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 2);
  const std::string error = saver.ErrorOutput();
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the program's name.
  EXPECT_EQ(error.rfind("dazzle-beads-saver: ", 0), 0u) << error;
  EXPECT_NE(error.find(refused.message), std::string::npos) << error;
  // The first line break must be the last character. Empty output would pass this line, as npos
  // equals 0 - 1, but not the check of the beginning above.
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
  const Screenshot shot = server.TakeScreenshot();
  EXPECT_TRUE(OnlyBackground(shot, window.Area())) << DescribeWindow(shot, window.Area());
  // The rest of the screen must still be black: 786432 pixels less the window's 307200 leaves
  // 479232. With the check of the window before it, this covers the whole screen.
  EXPECT_EQ(testing_support::CountOf(shot, 0), 1024 * 768 - 640 * 480) << "something was drawn beside the window";
}

}  // namespace
}  // namespace saver_e2e
