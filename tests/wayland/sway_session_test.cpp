// The sway harness on its own: outputs and their screenshots, a wallpaper
// client, SDL windows that take keys and may or may not keep the desktop
// awake, and a teardown that leaves no process and no folder behind.
#include "tests/wayland/sway_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wayland_e2e {
namespace {

using testing_support::CountOf;
using testing_support::DescribeColours;
using testing_support::ProcessEnded;
using testing_support::WaitFor;

// Colours are 0xRRGGBB. This one and kCyan equal the "ff00ff" and "00ffff" arguments the tests
// hand to the colour window client, so finding them on an output shows whose picture is there;
// change both sides together.
constexpr uint32_t kMagenta = 0xff00ff;
constexpr uint32_t kCyan = 0x00ffff;

// Demands that every pixel match exactly: at 1280x1024 all 1310720 of them, so one stray pixel
// fails it. The width test is needed because a failed screenshot is empty, and 0 == 0 would
// otherwise count as filled.
bool Filled(const Screenshot& shot, uint32_t colour) {
  return shot.width > 0 && CountOf(shot, colour) == shot.width * shot.height;
}

// The added newline makes the match end where the client's line ends: "key N" is not found in "key
// N alt\n". The start is not anchored. Since the whole output so far is searched, a line once
// printed stays found.
bool OutputHasText(const SwaySession& session, pid_t client, const std::string& line) {
  return session.ClientOutput(client).find(line + "\n") != std::string::npos;
}

std::optional<OutputInfo> FindOutput(const std::vector<OutputInfo>& outputs, const std::string& name) {
  for (const OutputInfo& output : outputs) {
    if (output.name == name) return output;
  }
  return std::nullopt;
}

TEST(SwaySession, ListsEachOutputAndScreenshotsEachAtItsSize) {
  SwaySession session({1280, 1024});
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const std::string second = session.AddOutput({800, 600});
  ASSERT_FALSE(second.empty()) << session.CompositorLog();

  const std::vector<OutputInfo> outputs = session.Outputs();
  // Must stop the test on failure, as the lookups below are dereferenced only after this and the
  // next ASSERT have passed.
  ASSERT_EQ(outputs.size(), 2u);
  const std::optional<OutputInfo> first_output = FindOutput(outputs, "HEADLESS-1");
  const std::optional<OutputInfo> second_output = FindOutput(outputs, second);
  ASSERT_TRUE(first_output && second_output);
  EXPECT_TRUE(first_output->active && second_output->active);
  EXPECT_EQ(first_output->rect.x, 0);
  // The first output starts at x = 0 and is 1280 wide, so its right neighbour starts at 1280.
  EXPECT_EQ(second_output->rect.x, 1280) << "the new output lies right of the first";
  for (const OutputInfo& output : outputs) {
    const Screenshot shot = session.TakeScreenshot(output.name);
    EXPECT_EQ(shot.width, output.rect.width) << output.name;
    EXPECT_EQ(shot.height, output.rect.height) << output.name;
  }
}

TEST(SwaySession, WallpaperClientOnTheSecondOutputIsReadBackThereOnly) {
  SwaySession session;
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const std::string second = session.AddOutput({640, 480});
  ASSERT_FALSE(second.empty());
  const pid_t wallpaper = session.StartClient("swaybg", {"-o", second, "-c", "#aa00aa"});
  ASSERT_GT(wallpaper, 0);

  // Polls because StartClient returns before swaybg need have drawn anything. Once the colour
  // fills the second output, a single look at the first one is enough to show that the wallpaper
  // did not land there too.
  EXPECT_TRUE(session.WaitForScreen(second, [](const Screenshot& shot) { return Filled(shot, 0xaa00aa); }))
      << DescribeColours(session.TakeScreenshot(second)) << session.ClientErrorOutput(wallpaper);
  EXPECT_EQ(CountOf(session.TakeScreenshot("HEADLESS-1"), 0xaa00aa), 0);
}

struct IdleCase {
  // Becomes the suffix of the generated test's name, so googletest wants it unique and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> environment;
  // Both the value expected of sway's window tree and the switch for the idle part of the test,
  // which runs only when this is false.
  bool inhibits_idle;
};

class SdlClientWindow : public testing::TestWithParam<IdleCase> {};

// SDL disables the screen saver when its video starts, which on Wayland is an idle inhibitor on the window,
// unless the SDL_VIDEO_ALLOW_SCREENSAVER hint is set.
INSTANTIATE_TEST_SUITE_P(ScreenSaverHint, SdlClientWindow,
                         testing::Values(IdleCase{"Default", {}, true},
                                         IdleCase{"Allowed", {"SDL_VIDEO_ALLOW_SCREENSAVER=1"}, false}),
                         [](const testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

TEST_P(SdlClientWindow, IsFullscreenInItsColourTakesTypedKeysAndInhibitsIdleAsAsked) {
  SwaySession session;
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  // A key typed before the client starts leaves the seat without an active keyboard; the client must still work.
  ASSERT_TRUE(session.Type({"x"}));
  std::vector<std::string> environment = {"SDL_VIDEODRIVER=wayland"};
  environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
  const pid_t client = session.StartClient(COLOUR_WINDOW_CLIENT, {"ff00ff"}, environment);
  ASSERT_GT(client, 0);

  // sway marks the window full-screen at once and gives it the output's size once the client drew at that size.
  const std::optional<WindowInfo> window = session.WaitForWindow([client](const WindowInfo& shown) {
    // 1280x1024 is the default size of the session's first output, so this wait depends on that
    // default. Focus is part of the condition because the keys typed further down reach only a
    // mapped and focused window.
    return shown.pid == client && shown.fullscreen && shown.focused && shown.rect.width == 1280 &&
           shown.rect.height == 1024;
  });
  ASSERT_TRUE(window) << session.ClientErrorOutput(client);
  EXPECT_EQ(window->output, "HEADLESS-1");
  // Read from the same snapshot that met the wait above, without waiting again.
  EXPECT_EQ(window->inhibits_idle, GetParam().inhibits_idle);
  EXPECT_TRUE(session.WaitForScreen("HEADLESS-1", [](const Screenshot& shot) { return Filled(shot, kMagenta); }))
      << DescribeColours(session.TakeScreenshot("HEADLESS-1"));

  ASSERT_TRUE(session.Type({"a"}));
  // wtype presses alt with -M and releases it with -m, so only the "n" in between carries the
  // modifier and the client reports "key N alt".
  ASSERT_TRUE(session.Type({"-M", "alt", "n", "-m", "alt"}));
  ASSERT_TRUE(session.Type({"-k", "F1"}));
  EXPECT_TRUE(WaitFor(
      [&] {
        return OutputHasText(session, client, "key A") && OutputHasText(session, client, "key N alt") &&
               OutputHasText(session, client, "key F1");
      },
      8000))
      << session.ClientOutput(client) << session.ClientErrorOutput(client);

  // While a window that inhibits idle is shown, no idle timeout fires, so waiting for one makes
  // sense only in the case without an inhibitor.
  if (!GetParam().inhibits_idle) {
    ASSERT_TRUE(session.WatchForIdle(1));
    EXPECT_TRUE(WaitFor([&] { return session.DesktopIdle(); }, 10000)) << "the desktop never went idle";
    // Typing counts as input, which has to bring swayidle back from idle; the key itself is not
    // checked in the client's output.
    ASSERT_TRUE(session.Type({"b"}));
    EXPECT_TRUE(WaitFor([&] { return !session.DesktopIdle(); }, 8000)) << "a typed key did not end the idle";
  }

  ASSERT_TRUE(session.Type({"-k", "Escape"}));
  const std::optional<ProcessEnd> end = session.WaitForClientEnd(client);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited && end->exit_code == 0) << session.ClientErrorOutput(client);
}

TEST(SwaySession, EachOutputShowsItsOwnClientAndKeysGoToTheFocusedOne) {
  SwaySession session;
  ASSERT_TRUE(session.Running()) << session.CompositorLog();
  const std::string second = session.AddOutput({1024, 768});
  ASSERT_FALSE(second.empty());
  // The second argument selects the output the window opens on: "0" is expected on HEADLESS-1 and
  // "1" on the added output, as checked below.
  const pid_t first_client = session.StartClient(COLOUR_WINDOW_CLIENT, {"ff00ff", "0"}, {"SDL_VIDEODRIVER=wayland"});
  const pid_t second_client = session.StartClient(COLOUR_WINDOW_CLIENT, {"00ffff", "1"}, {"SDL_VIDEODRIVER=wayland"});
  ASSERT_GT(first_client, 0);
  ASSERT_GT(second_client, 0);

  // Leaves focus out of the condition, since only one of the two windows can hold the keyboard at
  // a time.
  const auto fullscreen_window_of = [&](pid_t client) {
    return session.WaitForWindow([client](const WindowInfo& shown) { return shown.pid == client && shown.fullscreen; });
  };
  const std::optional<WindowInfo> first_window = fullscreen_window_of(first_client);
  const std::optional<WindowInfo> second_window = fullscreen_window_of(second_client);
  ASSERT_TRUE(first_window && second_window) << session.ClientErrorOutput(second_client);
  EXPECT_EQ(first_window->output, "HEADLESS-1");
  EXPECT_EQ(second_window->output, second);
  EXPECT_TRUE(session.WaitForScreen("HEADLESS-1", [](const Screenshot& shot) { return Filled(shot, kMagenta); }))
      << DescribeColours(session.TakeScreenshot("HEADLESS-1"));
  EXPECT_TRUE(session.WaitForScreen(second, [](const Screenshot& shot) { return Filled(shot, kCyan); }))
      << DescribeColours(session.TakeScreenshot(second));

  // Each pass pairs the window that gets the key with the client that must not see it.
  for (const auto& [target, other] :
       {std::pair{*first_window, second_client}, std::pair{*second_window, first_client}}) {
    ASSERT_TRUE(session.Focus(target.id));
    // The key goes to whichever window has the focus when it is typed, so the tree must show the
    // change before Type runs.
    ASSERT_TRUE(session.WaitForWindow([&](const WindowInfo& shown) { return shown.id == target.id && shown.focused; }));
    // A different key for each pass keeps the output of the first from deciding the second: by
    // then the first client has already printed "key C", while the second pass looks for "key D".
    const std::string key = target.pid == first_client ? "c" : "d";
    ASSERT_TRUE(session.Type({key}));
    const std::string line = "key " + std::string(1, static_cast<char>(std::toupper(key[0])));
    EXPECT_TRUE(WaitFor([&] { return OutputHasText(session, target.pid, line); }, 8000)) << line;
    // Checked after the wait for the target's line, so the key has normally been delivered by the
    // time its absence here is judged.
    EXPECT_FALSE(OutputHasText(session, other, line)) << line << " reached the window without focus";
  }
}

TEST(SwaySession, TeardownEndsEveryProcessAndRemovesItsFolder) {
  // Declared outside the inner block because they are read after the session's destructor has run
  // at the block's end.
  std::vector<pid_t> processes;
  std::string folder;
  {
    SwaySession session;
    ASSERT_TRUE(session.Running()) << session.CompositorLog();
    ASSERT_GT(session.StartClient("swaybg", {"-c", "#102030"}), 0);
    ASSERT_GT(session.StartClient(COLOUR_WINDOW_CLIENT, {"ff00ff"}, {"SDL_VIDEODRIVER=wayland"}), 0);
    // A long timeout: swayidle is wanted here only as one more running process to tear down.
    ASSERT_TRUE(session.WatchForIdle(60));
    // Makes sure the teardown meets a client that is connected and has its window up, not one
    // still starting.
    ASSERT_TRUE(session.WaitForWindow([](const WindowInfo& shown) { return shown.fullscreen; }));
    processes = session.Processes();
    folder = session.Folder();
    // sway, the keyboard keeper, swaybg, the SDL client and swayidle.
    EXPECT_GE(processes.size(), 5u);
  }
  for (pid_t pid : processes) {
    EXPECT_TRUE(ProcessEnded(pid)) << "process " << pid << " still runs";
    // An ended process keeps its /proc entry as a zombie until its parent collects it, so this
    // catches a child that was killed but never waited for, which the check above alone need not
    // tell apart.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "process " << pid << " was not reaped";
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace wayland_e2e
