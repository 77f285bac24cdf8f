// The window display on one X screen with two monitors side by side, as a
// graphics card's RandR outputs (Xorg's dummy driver, not separate Xvfb
// screens): the picture goes on the monitor that holds the pointer, the
// other monitor is black.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

using testing_support::Box;
using testing_support::CountInside;
using testing_support::SideBySideMonitors;

constexpr uint32_t kMagenta = 0xAA00AA;
constexpr uint32_t kBlack = 0x000000;

struct PointerCase {
  const char* name;
  int pointer_monitor;  // the monitor the pointer is on when the program starts
};

class TwoMonitors : public testing::TestWithParam<PointerCase> {};

INSTANTIATE_TEST_SUITE_P(Pointer, TwoMonitors,
                         testing::Values(PointerCase{"OnTheLeft", 0}, PointerCase{"OnTheRight", 1}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST_P(TwoMonitors, TheWelcomePageFillsTheMonitorHoldingThePointerAndTheOtherIsBlack) {
  // Debian's Xorg starts for root or for the user at the console only (Xorg.wrap); CI and make test run as root.
  if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root here";
  const std::vector<Box> monitors = {Box{0, 0, 1024, 768}, Box{1024, 0, 800, 600}};
  XSession session(SideBySideMonitors{{{1024, 768}, {800, 600}}});
  ASSERT_TRUE(session.ServerRunning()) << "Xorg with the dummy driver did not start (xserver-xorg-video-dummy)";
  const Box& pointed = monitors[GetParam().pointer_monitor];
  const Box& other = monitors[1 - GetParam().pointer_monitor];
  session.MovePointer(pointed.x + pointed.width / 2, pointed.y + pointed.height / 2);
  session.StartProgram();
  // The page's magenta fills the pointer's monitor by the 4:3 rule (every mode of the monitors here is 4:3).
  const auto page_on_pointed = [&](const Screenshot& shot) {
    return CountInside(shot, pointed, kMagenta) > pointed.width * pointed.height / 2 &&
           CountInside(shot, other, kBlack) == other.width * other.height;
  };
  EXPECT_TRUE(session.WaitForScreen(page_on_pointed, 10000))
      << "magenta on the pointer's monitor " << CountInside(session.TakeScreenshot(), pointed, kMagenta)
      << ", black on the other " << CountInside(session.TakeScreenshot(), other, kBlack) << " of "
      << other.width * other.height << "; " << session.ProgramErrorOutput();
  session.FindAndFocusWindow();
  session.Key("5");
  const std::optional<ProgramEnd> end = session.WaitForProgramEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exit_code, 0);
}

}  // namespace
}  // namespace window_e2e
