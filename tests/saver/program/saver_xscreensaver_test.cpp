// The real saver under xscreensaver 6 on two screens and on two monitors of
// one screen, as a user would run it: a programs: line naming it, -activate
// starts one saver a monitor, each drawing the sequence from its own
// window's start point, and -deactivate ends them.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Runs xrandr on `display`: the monitors of one screen are set before xscreensaver blanks it.
bool RunXrandr(const std::string& display, const std::vector<std::string>& arguments) {
  testing_support::Launch xrandr;
  xrandr.arguments = {"xrandr"};
  xrandr.arguments.insert(xrandr.arguments.end(), arguments.begin(), arguments.end());
  xrandr.environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + display};
  const testing_support::ToolResult result = testing_support::RunTool(xrandr);
  return result.ended && result.exit_code == 0;
}

struct DeskCase {
  const char* name;
  std::vector<testing_support::ScreenSize> screens;
  std::vector<std::vector<std::string>> monitors;  // xrandr --setmonitor arguments, for monitors of one screen
  size_t savers;
  // Monitors that are RandR outputs of Xorg's dummy driver, side by side on one screen, instead of Xvfb's screens.
  std::vector<testing_support::ScreenSize> outputs = {};
};

class SaverUnderXscreensaver : public testing::TestWithParam<DeskCase> {};

// Each monitor as wide as one of the modes, so the default mode fills it pixel for pixel.
INSTANTIATE_TEST_SUITE_P(
    Desks, SaverUnderXscreensaver,
    testing::Values(DeskCase{"TwoScreens", {{1024, 768}, {800, 600}}, {}, 2},
                    DeskCase{"TwoMonitorsSideBySide",
                             {{2048, 768}},
                             {{"--setmonitor", "left", "1024/270x768/203+0+0", "screen"},
                              {"--setmonitor", "right", "1024/270x768/203+1024+0", "none"}},
                             2},
                    DeskCase{"TwoRandrOutputsOfOneCard", {{1824, 768}}, {}, 2, {{1024, 768}, {800, 600}}}),
    [](const testing::TestParamInfo<DeskCase>& info) { return std::string(info.param.name); });

TEST_P(SaverUnderXscreensaver, ActivateRunsOneSaverAMonitorEachFromItsWindowsStartAndDeactivateEndsThem) {
  const DeskCase& desk = GetParam();
  // Debian's Xorg starts for root or for the user at the console only (Xorg.wrap); CI and make test run as root.
  if (!desk.outputs.empty() && geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root here";
  SaverSession session = desk.outputs.empty() ? SaverSession(DAZZLE_BEADS_SAVER_BINARY, {"--root"}, desk.screens)
                                              : SaverSession(DAZZLE_BEADS_SAVER_BINARY, {"--root"},
                                                             testing_support::SideBySideMonitors{desk.outputs});
  ASSERT_TRUE(session.Running()) << session.DaemonLog();
  for (const std::vector<std::string>& monitor : desk.monitors) {
    ASSERT_TRUE(RunXrandr(session.Server().DisplayName(), monitor));
  }
  ASSERT_TRUE(session.Activate()) << session.DaemonLog();
  const std::vector<pid_t> savers = session.WaitForSavers(desk.savers);
  ASSERT_EQ(savers.size(), desk.savers) << session.DaemonLog();

  std::set<uint32_t> start_points;
  for (pid_t saver : savers) {
    const int screen = session.ScreenOf(saver);
    ASSERT_GE(screen, 0);
    ASSERT_LT(screen, static_cast<int>(desk.screens.size()));
    const std::string screen_display = session.Server().DisplayName() + "." + std::to_string(screen);
    const std::optional<Box> window = DaemonWindowOf(saver, screen_display);
    ASSERT_TRUE(window) << "no window for the saver on screen " << screen;
    ExpectedShow expected{ModeOfWidth(window->width), StartDrawsFor(screen, window->x, window->y), *window};
    start_points.insert(expected.start_draws);
    std::optional<uint64_t> steps;
    const std::optional<Screenshot> shown = session.Server().WaitForScreen(
        screen,
        [&](const Screenshot& shot) {
          steps = StepsShown(shot, expected);
          return steps && *steps >= 20;
        },
        15000);
    EXPECT_TRUE(shown) << "screen " << screen << " at " << window->x << "," << window->y
                       << " does not show the show from draw " << expected.start_draws << ": "
                       << DescribeWindow(session.Server().TakeScreenshot(screen), *window) << "\n"
                       << session.DaemonLog();
  }
  EXPECT_EQ(start_points.size(), desk.savers) << "two monitors start at the same point and mirror each other";

  ASSERT_TRUE(session.Deactivate()) << session.DaemonLog();
  EXPECT_TRUE(WaitFor([&] { return std::all_of(savers.begin(), savers.end(), ProcessEnded); }, 5000))
      << session.DaemonLog();
  EXPECT_TRUE(session.RunningSavers().empty());
}

}  // namespace
}  // namespace saver_e2e
