// The real saver under xscreensaver 6 on two screens, as a user would run it:
// a programs: line naming it, -activate starts one saver a screen, each
// drawing the sequence from its own window's start point, and -deactivate
// ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/saver/start_point.h"
#include "show/mode_table.h"
#include "tests/saver/program/shown_sequence.h"
#include "tests/saver/program/test_window.h"
#include "tests/saver/saver_session.h"
#include "tests/support/child_processes.h"

namespace saver_e2e {
namespace {

using testing_support::ProcessEnded;
using testing_support::WaitFor;

// The window xscreensaver gave `saver`, from its XSCREENSAVER_WINDOW, and where that window lies on its screen.
std::optional<Box> DaemonWindowOf(pid_t saver, const std::string& screen_display) {
  for (const std::string& entry : testing_support::EnvironmentOf(saver)) {
    if (entry.rfind("XSCREENSAVER_WINDOW=", 0) == 0) {
      return PlaceOfWindow(screen_display, std::stoul(entry.substr(20), nullptr, 0));
    }
  }
  return std::nullopt;
}

const ModeChoice& ModeOfWidth(int width) {
  return *std::find_if(ModeTable.begin(), ModeTable.end(),
                       [width](const ModeChoice& mode) { return mode.screen_width == width; });
}

TEST(SaverUnderXscreensaver, ActivateRunsOneSaverAScreenEachFromItsWindowsStartAndDeactivateEndsThem) {
  // Each screen as wide as one of the modes, so the default mode fills it pixel for pixel.
  const std::vector<testing_support::ScreenSize> screens = {{1024, 768}, {800, 600}};
  SaverSession session(DAZZLE_BEADS_SAVER_BINARY, {"--root"}, screens);
  ASSERT_TRUE(session.Running()) << session.DaemonLog();
  ASSERT_TRUE(session.Activate()) << session.DaemonLog();
  const std::vector<pid_t> savers = session.WaitForSavers(screens.size());
  ASSERT_EQ(savers.size(), screens.size()) << session.DaemonLog();

  std::set<uint32_t> start_points;
  for (pid_t saver : savers) {
    const int screen = session.ScreenOf(saver);
    ASSERT_GE(screen, 0);
    ASSERT_LT(screen, static_cast<int>(screens.size()));
    const std::string screen_display = session.Server().DisplayName() + "." + std::to_string(screen);
    const std::optional<Box> window = DaemonWindowOf(saver, screen_display);
    ASSERT_TRUE(window) << "no window for the saver on screen " << screen;
    ExpectedShow expected{ModeOfWidth(screens[screen].width), StartDrawsFor(screen, window->x, window->y), *window};
    start_points.insert(expected.start_draws);
    std::optional<uint64_t> steps;
    const std::optional<Screenshot> shown = session.Server().WaitForScreen(
        screen,
        [&](const Screenshot& shot) {
          steps = StepsShown(shot, expected);
          return steps && *steps >= 20;
        },
        15000);
    EXPECT_TRUE(shown) << "screen " << screen << " does not show the show from draw " << expected.start_draws << ": "
                       << DescribeWindow(session.Server().TakeScreenshot(screen), *window) << "\n"
                       << session.DaemonLog();
  }
  EXPECT_EQ(start_points.size(), screens.size()) << "two screens start at the same point and mirror each other";

  ASSERT_TRUE(session.Deactivate()) << session.DaemonLog();
  EXPECT_TRUE(WaitFor([&] { return std::all_of(savers.begin(), savers.end(), ProcessEnded); }, 5000))
      << session.DaemonLog();
  EXPECT_TRUE(session.RunningSavers().empty());
}

}  // namespace
}  // namespace saver_e2e
