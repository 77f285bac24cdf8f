// The xscreensaver harness on its own, with a saver that fills its window in
// one colour: one saver a screen, drawn where the screen shows it, and gone
// once xscreensaver is told to unblank; a teardown that leaves nothing behind.
#include "tests/saver/saver_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_processes.h"

namespace saver_e2e {
namespace {

using testing_support::CountOf;
using testing_support::DescribeColours;
using testing_support::ProcessEnded;
using testing_support::WaitFor;

// Has to equal the "00aa55" argument the tests hand to the saver, because the screenshots are
// searched for exactly this value.
constexpr uint32_t kSaverColour = 0x00aa55;

// The width check keeps an empty screenshot from passing, since zero matching pixels would equal
// zero times the height. A 1024 by 768 screen needs all 786432 pixels in the colour.
bool Filled(const Screenshot& shot, uint32_t colour) {
  return shot.width > 0 && CountOf(shot, colour) == shot.width * shot.height;
}

struct ScreensCase {
  const char* name;
  std::vector<ScreenSize> screens;
};

class SaverOnScreens : public testing::TestWithParam<ScreensCase> {};

INSTANTIATE_TEST_SUITE_P(Screens, SaverOnScreens,
                         testing::Values(ScreensCase{"One", {{1024, 768}}},
                                         ScreensCase{"Two", {{1024, 768}, {800, 600}}}),
                         [](const testing::TestParamInfo<ScreensCase>& info) { return std::string(info.param.name); });

// Runs once for each ScreensCase: no saver before Activate, then as many savers as screens, then
// none after Deactivate. The process checks and the screenshot checks are separate, so a saver
// that runs but draws nothing fails too.
TEST_P(SaverOnScreens, ActivateRunsOneSaverAScreenThatFillsItAndDeactivateEndsThem) {
  const std::vector<ScreenSize>& screens = GetParam().screens;
  SaverSession session(FILL_WINDOW_SAVER, {"00aa55"}, screens);
  ASSERT_TRUE(session.Running()) << session.DaemonLog();
  EXPECT_TRUE(session.RunningSavers().empty()) << "a saver ran before the screens were blanked";

  ASSERT_TRUE(session.Activate()) << session.DaemonLog();
  const std::vector<pid_t> savers = session.WaitForSavers(screens.size());
  // Stops the test on a wrong count, because the loop below indexes screens_drawn by screen number
  // and would run past its end with too few savers.
  ASSERT_EQ(savers.size(), screens.size()) << session.DaemonLog();
  std::vector<int> screens_drawn;
  for (pid_t saver : savers) screens_drawn.push_back(session.ScreenOf(saver));
  // Sorting makes the comparison independent of the order the savers are listed in. With two
  // screens the list must be 0, 1; two savers on the first screen would give 0, 0 and fail at
  // index 1.
  std::sort(screens_drawn.begin(), screens_drawn.end());
  for (size_t screen = 0; screen < screens.size(); ++screen) {
    EXPECT_EQ(screens_drawn[screen], static_cast<int>(screen)) << "one saver a screen";
    const std::optional<Screenshot> shown = session.Server().WaitForScreen(
        static_cast<int>(screen), [](const Screenshot& shot) { return Filled(shot, kSaverColour); });
    EXPECT_TRUE(shown) << "screen " << screen << ": " << DescribeColours(session.Server().TakeScreenshot(screen));
    if (shown) {
      EXPECT_EQ(shown->width, screens[screen].width);
    }
  }

  ASSERT_TRUE(session.Deactivate());
  // ProcessEnded also accepts a zombie, so this waits for the savers to stop running and not for
  // anyone to reap them.
  EXPECT_TRUE(WaitFor([&] { return std::all_of(savers.begin(), savers.end(), ProcessEnded); }, 5000))
      << session.DaemonLog();
  for (size_t screen = 0; screen < screens.size(); ++screen) {
    EXPECT_TRUE(session.Server().WaitForScreen(static_cast<int>(screen),
                                               [](const Screenshot& shot) { return CountOf(shot, kSaverColour) == 0; }))
        << "screen " << screen << " still shows the saver";
  }
}

TEST(SaverSession, TeardownEndsXscreensaverAndItsSaversAndRemovesItsFolder) {
  // Declared outside the inner block so that the process ids and the folder name outlive the
  // session, whose destructor runs at the end of that block.
  std::vector<pid_t> processes;
  std::string folder;
  {
    SaverSession session(FILL_WINDOW_SAVER, {"00aa55"});
    ASSERT_TRUE(session.Running()) << session.DaemonLog();
    ASSERT_TRUE(session.Activate());
    ASSERT_EQ(session.WaitForSavers(1).size(), 1u);
    processes = session.Processes();
    folder = session.Folder();
    // xscreensaver, xscreensaver-gfx and the saver.
    EXPECT_GE(processes.size(), 3u);
  }
  for (pid_t pid : processes) {
    EXPECT_TRUE(ProcessEnded(pid)) << "process " << pid << " still runs";
    // Stricter than the check before it: a zombie counts as ended but keeps its /proc entry until
    // its parent has waited for it.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "process " << pid << " was not reaped";
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace saver_e2e
