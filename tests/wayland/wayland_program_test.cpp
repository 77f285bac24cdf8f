// The real program on a Wayland desktop with no X server at all (only
// WAYLAND_DISPLAY set), under a private headless sway: the window full
// screen with the welcome page in its colours, the show, its hold while
// hidden, the way back, the farewell, the desktop's idle held off only during
// a show, a black window on every other output, outputs that come and go, and
// the ways it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "tests/wayland/sway_session.h"

namespace wayland_e2e {
namespace {

using testing_support::BoundingBoxOf;
using testing_support::CellBox;
using testing_support::CountInside;
using testing_support::CountOf;
using testing_support::DescribeColours;
using testing_support::WaitFor;
using testing_support::WakeUps;

constexpr uint32_t kMagenta = 0xAA00AA;
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kLightCyan = 0x55FFFF;
constexpr uint32_t kBlack = 0x000000;

bool WelcomePageShown(const Screenshot& shot) {
  const Box page = BoundingBoxOf(shot, kMagenta);
  if (page.width < 700 || std::abs(page.width * 3 - page.height * 4) > 8) return false;
  return CountInside(shot, CellBox(page, 2, 3), kYellow) > 0;
}

bool AllBlack(const Screenshot& shot) { return shot.width > 0 && CountOf(shot, kBlack) == shot.width * shot.height; }

int LitPixels(const Screenshot& shot) { return shot.width * shot.height - CountOf(shot, kBlack); }

bool ShowRunning(const Screenshot& shot) {
  return BoundingBoxOf(shot, kMagenta).width == 0 && LitPixels(shot) > 0 && LitPixels(shot) < 20000;
}

// The farewell's line on row 4 of the text page that `page` (the welcome page's box) shows.
bool FarewellShown(const Screenshot& shot, const Box& page) {
  const Box text_cell = CellBox(page, 2, 4);
  return BoundingBoxOf(shot, kMagenta).width == 0 && CountInside(shot, text_cell, kLightCyan) > 0 &&
         CountInside(shot, text_cell, kBlue) > 0;
}

std::vector<WindowInfo> WindowsOf(const SwaySession& session, pid_t program) {
  std::vector<WindowInfo> windows = session.Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [program](const WindowInfo& window) { return window.pid != program; }),
                windows.end());
  return windows;
}

// Waits until the program shows `count` windows, each full screen at the size of its own output, one an output.
std::vector<WindowInfo> WaitForFullScreenWindows(const SwaySession& session, pid_t program, size_t count) {
  std::vector<WindowInfo> windows;
  WaitFor(
      [&] {
        windows = WindowsOf(session, program);
        if (windows.size() != count) return false;
        const std::vector<OutputInfo> outputs = session.Outputs();
        for (const WindowInfo& window : windows) {
          const auto output = std::find_if(outputs.begin(), outputs.end(),
                                           [&](const OutputInfo& listed) { return listed.name == window.output; });
          if (!window.fullscreen || output == outputs.end() || window.rect.width != output->rect.width ||
              window.rect.height != output->rect.height) {
            return false;
          }
        }
        return std::none_of(windows.begin() + 1, windows.end(),
                            [&](const WindowInfo& window) { return window.output == windows.front().output; });
      },
      10000);
  return windows.size() == count ? windows : std::vector<WindowInfo>{};
}

std::string Describe(const std::vector<WindowInfo>& windows) {
  std::string text;
  for (const WindowInfo& window : windows) {
    text += "window " + std::to_string(window.id) + " on " + window.output + " " + std::to_string(window.rect.width) +
            "x" + std::to_string(window.rect.height) + (window.fullscreen ? " full screen" : "") + "\n";
  }
  return text.empty() ? "no windows\n" : text;
}

class WaylandProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Running()) << session_.CompositorLog();
    program_ = session_.StartClient(DAZZLE_BEADS_BINARY);
    ASSERT_GT(program_, 0);
    const std::vector<WindowInfo> windows = WaitForFullScreenWindows(session_, program_, 1);
    ASSERT_EQ(windows.size(), 1u) << Describe(WindowsOf(session_, program_)) << session_.ClientErrorOutput(program_);
    window_ = windows.front();
    const auto shot = session_.WaitForScreen("HEADLESS-1", WelcomePageShown);
    ASSERT_TRUE(shot) << DescribeColours(session_.TakeScreenshot("HEADLESS-1"));
    page_ = BoundingBoxOf(*shot, kMagenta);
  }

  // The program's window as sway shows it now.
  WindowInfo Window() const {
    const std::vector<WindowInfo> windows = WindowsOf(session_, program_);
    return windows.empty() ? WindowInfo{} : windows.front();
  }

  bool WaitForIdleInhibition(bool inhibited) const {
    return session_.WaitForWindow([&](const WindowInfo& shown) {
      return shown.pid == program_ && shown.inhibits_idle == inhibited;
    }) != std::nullopt;
  }

  void ExpectExitCode0() {
    const std::optional<ProcessEnd> end = session_.WaitForClientEnd(program_);
    ASSERT_TRUE(end) << "the program did not end";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
    EXPECT_EQ(end->exit_code, 0);
    EXPECT_EQ(session_.ClientErrorOutput(program_), "");
  }

  SwaySession session_;
  pid_t program_ = -1;
  WindowInfo window_;
  Box page_;
};

TEST_F(WaylandProgram, WelcomePageFillsTheOutputInItsColoursAndLetsTheDesktopIdle) {
  EXPECT_EQ(window_.output, "HEADLESS-1");
  EXPECT_TRUE(window_.focused);
  const Screenshot shot = session_.TakeScreenshot("HEADLESS-1");
  // The whole 4:3 text picture is magenta, centred on black; row 3 carries text, rows 1, 2 and 24 do not.
  EXPECT_NEAR(page_.x, shot.width - page_.x - page_.width, 1);
  EXPECT_NEAR(page_.y, shot.height - page_.y - page_.height, 1);
  EXPECT_EQ(shot.At(page_.x / 2, page_.y / 2), kBlack);
  const auto text_row = [&](int row) {
    return Box{page_.x, CellBox(page_, 1, row).y, page_.width, CellBox(page_, 1, row).height};
  };
  EXPECT_GT(CountInside(shot, text_row(3), kYellow), 500);
  for (int row : {1, 2, 24}) EXPECT_EQ(CountInside(shot, text_row(row), kYellow), 0) << row;
  // The cursor blinks behind the prompt (column 46 of row 15), and every blink leaves the rest of the page as it was.
  const Box cell = CellBox(page_, 46, 15);
  const Box underline{cell.x, cell.y + cell.height * 13 / 16 + 1, cell.width, cell.height / 8 - 1};
  for (int blink = 0; blink < 3; ++blink) {
    const auto shown = session_.WaitForScreen("HEADLESS-1", [&](const Screenshot& s) {
      return CountInside(s, underline, kYellow) == underline.width * underline.height;
    });
    ASSERT_TRUE(shown) << "the cursor underline never appeared";
    const auto hidden = session_.WaitForScreen(
        "HEADLESS-1", [&](const Screenshot& s) { return CountInside(s, underline, kYellow) == 0; });
    ASSERT_TRUE(hidden) << "the cursor underline never went away";
    for (const Screenshot* look : {&*shown, &*hidden}) {
      EXPECT_EQ(BoundingBoxOf(*look, kMagenta).width, page_.width);
      EXPECT_EQ(CountInside(*look, text_row(3), kYellow), CountInside(shot, text_row(3), kYellow));
    }
  }

  EXPECT_FALSE(Window().inhibits_idle) << "the welcome page keeps the desktop awake";
  ASSERT_TRUE(session_.WatchForIdle(1));
  EXPECT_TRUE(WaitFor([&] { return session_.DesktopIdle(); }, 10000)) << "the desktop never went idle";
}

TEST_F(WaylandProgram, FourShowsLightsHoldingIdleOffAndBGoesBackLettingTheDesktopIdleAgain) {
  ASSERT_TRUE(session_.Type({"4"}));
  EXPECT_TRUE(session_.WaitForScreen("HEADLESS-1", ShowRunning))
      << DescribeColours(session_.TakeScreenshot("HEADLESS-1"));
  EXPECT_TRUE(WaitForIdleInhibition(true)) << "the show does not keep the desktop awake";

  ASSERT_TRUE(session_.Type({"b"}));
  EXPECT_TRUE(session_.WaitForScreen("HEADLESS-1", WelcomePageShown)) << "the welcome page did not come back";
  EXPECT_TRUE(WaitForIdleInhibition(false)) << "the desktop is still kept awake after the show";
  // Not only sway's word for it: the desktop really goes idle.
  ASSERT_TRUE(session_.WatchForIdle(1));
  EXPECT_TRUE(WaitFor([&] { return session_.DesktopIdle(); }, 10000)) << "the desktop never went idle after the show";
}

TEST_F(WaylandProgram, AShowOnAWorkspaceNotShownSleepsUntilItIsShownAgainAndGoesOnFromThere) {
  ASSERT_TRUE(session_.Type({"4"}));
  ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", ShowRunning));
  // On another workspace the window gets no frames from the compositor: the show holds its place.
  ASSERT_NE(session_.SwayMessage({"workspace", "2"}), "");
  // The empty workspace is sway's background, one colour.
  const auto one_colour = [](const Screenshot& shot) {
    return shot.width > 0 && CountOf(shot, shot.At(0, 0)) == shot.width * shot.height;
  };
  ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", one_colour)) << "the show's workspace is still shown";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the frames asked for before go by
  const uint64_t held_from = WakeUps(program_);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LE(WakeUps(program_) - held_from, 2u) << "the program kept waking for a show nobody sees";
  // Shown again, the show goes on: it wakes for its frames and lights more pixels.
  const uint64_t shown_from = WakeUps(program_);
  ASSERT_NE(session_.SwayMessage({"workspace", "1"}), "");
  const auto again = session_.WaitForScreen("HEADLESS-1", ShowRunning);
  ASSERT_TRUE(again) << "the show did not come back";
  EXPECT_TRUE(session_.WaitForScreen("HEADLESS-1", [&](const Screenshot& s) {
    return ShowRunning(s) && LitPixels(s) > LitPixels(*again);
  })) << "the show stood still";
  EXPECT_GT(WakeUps(program_), shown_from);
}

TEST_F(WaylandProgram, AHiddenShowWokenByAnOutputPluggedInStillHoldsItsPlace) {
  ASSERT_TRUE(session_.Type({"4"}));
  ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", ShowRunning));
  // How far the show gets in a second seen.
  const Screenshot seen_from = session_.TakeScreenshot("HEADLESS-1");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Screenshot hidden_at = session_.TakeScreenshot("HEADLESS-1");
  const int lit_in_a_second = LitPixels(hidden_at) - LitPixels(seen_from);
  ASSERT_GT(lit_in_a_second, 0) << "the show stood still while shown";
  ASSERT_NE(session_.SwayMessage({"workspace", "2"}), "");
  // While it is hidden a new output wakes the program (a black window for it), with no frame for the picture: the show
  // still holds its place.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_FALSE(session_.AddOutput({1024, 768}).empty()) << session_.CompositorLog();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NE(session_.SwayMessage({"workspace", "1"}), "");
  const auto again = session_.WaitForScreen("HEADLESS-1", ShowRunning);
  ASSERT_TRUE(again) << "the show did not come back";
  EXPECT_LT(LitPixels(*again) - LitPixels(hidden_at), lit_in_a_second)
      << "the show moved on further in over three seconds hidden than in one second seen";
}

TEST_F(WaylandProgram, FiveSaysFarewellAndEndsWithExitCode0) {
  ASSERT_TRUE(session_.Type({"5"}));
  EXPECT_TRUE(session_.WaitForScreen(
      "HEADLESS-1", [&](const Screenshot& s) { return FarewellShown(s, page_); }, 3000))
      << DescribeColours(session_.TakeScreenshot("HEADLESS-1"));
  EXPECT_FALSE(Window().inhibits_idle);
  ExpectExitCode0();
}

TEST_F(WaylandProgram, AShowKeyOtherThanNOrBEndsThroughTheFarewell) {
  ASSERT_TRUE(session_.Type({"2"}));
  ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", ShowRunning));
  ASSERT_TRUE(session_.Type({"q"}));
  EXPECT_TRUE(session_.WaitForScreen(
      "HEADLESS-1", [&](const Screenshot& s) { return FarewellShown(s, page_); }, 4000));
  ExpectExitCode0();
}

TEST_F(WaylandProgram, ClosingTheWindowEndsTheProgramWithExitCode0) {
  ASSERT_FALSE(session_.SwayMessage({"[con_id=" + std::to_string(window_.id) + "]", "kill"}).empty());
  ExpectExitCode0();
}

TEST_F(WaylandProgram, ACompositorThatGoesAwayEndsTheProgramWithOneLineAndTheScreenGoneExitCode) {
  ASSERT_TRUE(session_.Type({"3"}));
  ASSERT_TRUE(session_.WaitForScreen("HEADLESS-1", ShowRunning));
  session_.KillCompositor();
  const std::optional<ProcessEnd> end = session_.WaitForClientEnd(program_, 5000);
  ASSERT_TRUE(end) << "the program kept running without its compositor";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, platform::kScreenGoneExitCode);
  const std::string errors = session_.ClientErrorOutput(program_);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("lost the connection"), std::string::npos) << errors;
}

// With two outputs the picture goes on the focused one, the output the user is at, and the other gets a black window
// of its own; keys typed into either window reach the program, and closing either ends it.
struct TwoOutputsCase {
  const char* name;
  bool focus_second;  // the output added second holds the focus when the program starts
  bool close_black;   // the black window is the one closed
};

class TwoOutputs : public ::testing::TestWithParam<TwoOutputsCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, TwoOutputs,
                         ::testing::Values(TwoOutputsCase{"FirstFocusedBlackClosed", false, true},
                                           TwoOutputsCase{"SecondFocusedPictureClosed", true, false}),
                         [](const ::testing::TestParamInfo<TwoOutputsCase>& info) { return info.param.name; });

TEST_P(TwoOutputs, ThePictureOnTheFocusedOutputBlackOnTheOtherKeysFromEitherAndClosingEitherEnds) {
  SwaySession session({1280, 1024});
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const std::string second = session.AddOutput({1024, 768});
  ASSERT_FALSE(second.empty()) << session.CompositorLog();
  const std::string picture_output = GetParam().focus_second ? second : "HEADLESS-1";
  const std::string black_output = GetParam().focus_second ? "HEADLESS-1" : second;
  ASSERT_FALSE(session.SwayMessage({"focus", "output", picture_output}).empty());

  const pid_t program = session.StartClient(DAZZLE_BEADS_BINARY);
  ASSERT_GT(program, 0);
  const std::vector<WindowInfo> windows = WaitForFullScreenWindows(session, program, 2);
  ASSERT_EQ(windows.size(), 2u) << Describe(WindowsOf(session, program)) << session.ClientErrorOutput(program);
  const auto on = [&](const std::string& output) {
    return *std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.output == output; });
  };
  const WindowInfo picture_window = on(picture_output);
  const WindowInfo black_window = on(black_output);
  EXPECT_TRUE(session.WaitForScreen(picture_output, WelcomePageShown))
      << DescribeColours(session.TakeScreenshot(picture_output));
  EXPECT_TRUE(session.WaitForScreen(black_output, AllBlack)) << DescribeColours(session.TakeScreenshot(black_output));
  EXPECT_TRUE(picture_window.focused);

  // A key typed into the black window starts the show on the picture's output; the black one stays black.
  ASSERT_TRUE(session.Focus(black_window.id));
  ASSERT_TRUE(session.WaitForWindow([&](const WindowInfo& w) { return w.id == black_window.id && w.focused; }));
  ASSERT_TRUE(session.Type({"1"}));
  EXPECT_TRUE(session.WaitForScreen(picture_output, ShowRunning))
      << DescribeColours(session.TakeScreenshot(picture_output));
  EXPECT_TRUE(AllBlack(session.TakeScreenshot(black_output)));
  // And one typed into the picture's window takes it back to the welcome page.
  ASSERT_TRUE(session.Focus(picture_window.id));
  ASSERT_TRUE(session.WaitForWindow([&](const WindowInfo& w) { return w.id == picture_window.id && w.focused; }));
  ASSERT_TRUE(session.Type({"b"}));
  EXPECT_TRUE(session.WaitForScreen(picture_output, WelcomePageShown));

  const long closed = GetParam().close_black ? black_window.id : picture_window.id;
  ASSERT_FALSE(session.SwayMessage({"[con_id=" + std::to_string(closed) + "]", "kill"}).empty());
  const std::optional<ProcessEnd> end = session.WaitForClientEnd(program);
  ASSERT_TRUE(end) << "closing a window did not end the program";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 0);
  EXPECT_TRUE(WindowsOf(session, program).empty()) << Describe(WindowsOf(session, program));
}

// Outputs plugged in and unplugged while the program runs: a sway nested in the test's headless sway has outputs that
// are windows of the outer one, and closing such a window unplugs the output.
TEST(OutputsComingAndGoing, EachNewOutputGetsABlackWindowAndAnUnpluggedOneTakesItsWindowAlong) {
  SwaySession host({1280, 1024});
  ASSERT_TRUE(host.Running()) << host.CompositorLog();
  SwaySession session(InsideHost{host});
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const std::vector<OutputInfo> outputs = session.Outputs();
  ASSERT_EQ(outputs.size(), 1u);
  const std::string picture_output = outputs.front().name;

  const pid_t program = session.StartClient(DAZZLE_BEADS_BINARY);
  ASSERT_GT(program, 0);
  ASSERT_EQ(WaitForFullScreenWindows(session, program, 1).size(), 1u) << session.ClientErrorOutput(program);
  ASSERT_TRUE(session.WaitForScreen(picture_output, WelcomePageShown));

  std::vector<std::string> added;
  for (int plugged = 0; plugged < 2; ++plugged) {
    added.push_back(session.AddOutputInsideHost());
    ASSERT_FALSE(added.back().empty()) << session.CompositorLog();
    const std::vector<WindowInfo> windows = WaitForFullScreenWindows(session, program, 2 + plugged);
    ASSERT_EQ(windows.size(), 2u + plugged) << Describe(WindowsOf(session, program));
    EXPECT_TRUE(session.WaitForScreen(added.back(), AllBlack)) << DescribeColours(session.TakeScreenshot(added.back()));
  }
  EXPECT_TRUE(session.WaitForScreen(picture_output, WelcomePageShown)) << "the picture moved off its output";

  ASSERT_TRUE(session.RemoveOutput(added.front()));
  EXPECT_EQ(WaitForFullScreenWindows(session, program, 2).size(), 2u) << Describe(WindowsOf(session, program));
  // Unplugging the picture's own output leaves the program running on what is left, and taking keys.
  ASSERT_TRUE(session.RemoveOutput(picture_output));
  EXPECT_FALSE(session.WaitForClientEnd(program, 500)) << session.ClientErrorOutput(program);
  const std::vector<WindowInfo> left = WaitForFullScreenWindows(session, program, 1);
  ASSERT_EQ(left.size(), 1u) << Describe(WindowsOf(session, program)) << session.ClientErrorOutput(program);
  EXPECT_TRUE(session.WaitForScreen(left.front().output, WelcomePageShown))
      << DescribeColours(session.TakeScreenshot(left.front().output));
  ASSERT_TRUE(session.Focus(left.front().id));
  ASSERT_TRUE(session.Type({"5"}));
  const std::optional<ProcessEnd> end = session.WaitForClientEnd(program);
  ASSERT_TRUE(end) << "the program did not end";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0);
}

// With an X display named as well (as a session with Xwayland names one), the program is a Wayland client all the
// same: the harness's sway runs no Xwayland, and the display named is not there.
TEST(WaylandStart, WithAnXDisplayNamedTooTheProgramIsAWaylandClient) {
  SwaySession session;
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const pid_t program = session.StartClient(DAZZLE_BEADS_BINARY, {}, {"DISPLAY=:97"});
  ASSERT_GT(program, 0);
  ASSERT_EQ(WaitForFullScreenWindows(session, program, 1).size(), 1u) << session.ClientErrorOutput(program);
  EXPECT_TRUE(session.WaitForScreen("HEADLESS-1", WelcomePageShown));
  ASSERT_TRUE(session.Type({"5"}));
  const std::optional<ProcessEnd> end = session.WaitForClientEnd(program);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 0);
}

// No window can be opened (the compositor named is not there): the program says which driver tried and SDL's error,
// in one line, and ends with exit code 1.
TEST(WaylandStart, ACompositorThatIsNotThereGivesOneLineNamingTheDriverAndSdlsError) {
  const testing_support::UserIdentity user = testing_support::UnprivilegedUser();
  const std::string folder = testing_support::MakeFolderFor(user, "dazzle-no-compositor-", 0700);
  ASSERT_FALSE(folder.empty());
  const std::string program_copy = testing_support::ProgramForUser(DAZZLE_BEADS_BINARY, folder);
  ASSERT_FALSE(program_copy.empty());
  testing_support::Launch launch;
  // setsid: no controlling terminal either, so the program has no screen at all.
  launch.arguments = {"setsid", "--wait", program_copy};
  launch.environment = {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + folder, "WAYLAND_DISPLAY=wayland-absent"};
  launch.user = user;
  launch.error_path = folder + "/errors";
  const pid_t program = testing_support::StartProcess(launch);
  ASSERT_GT(program, 0);
  std::optional<ProcessEnd> end;
  WaitFor([&] { return (end = testing_support::ReapIfEnded(program)).has_value(); }, 10000);
  const std::string errors = testing_support::ReadTextFile(folder + "/errors");
  testing_support::RemoveFolder(folder);
  ASSERT_TRUE(end) << "the program kept running without a screen";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->exit_code, 1);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("cannot start: no window (wayland: "), std::string::npos) << errors;
  EXPECT_EQ(errors.find("no desktop display"), std::string::npos) << errors;
}

}  // namespace
}  // namespace wayland_e2e
