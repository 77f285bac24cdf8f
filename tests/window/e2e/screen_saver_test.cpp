// The desktop's screen saver under the real program: it acts at the welcome
// page and the farewell, and is held off while a show runs. Seen through the
// X server's screen saver extension, with a one-second timeout.
#include <gtest/gtest.h>

#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

constexpr int kScreenSaverTimeoutSeconds = 1;

TEST(ScreenSaver, ActsAtTheWelcomePageAndTheFarewellAndIsHeldOffWhileAShowRuns) {
  XSession session;
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  ASSERT_TRUE(session.ScreenSaverRunning().has_value()) << "the X server has no screen saver extension";
  session.StartProgram();
  ASSERT_NE(session.FindAndFocusWindow(), 0u) << "no window named Dazzle Beads appeared";
  ASSERT_TRUE(session.WaitForScreen(WelcomePageShown)) << "the welcome page did not appear";
  session.SetScreenSaverTimeout(kScreenSaverTimeoutSeconds);
  auto saver_on = [&] { return session.ScreenSaverRunning() == std::optional<bool>(true); };

  EXPECT_TRUE(WaitFor(saver_on)) << "the screen saver did not start at the welcome page";

  session.Key("1");
  ASSERT_TRUE(session.WaitForScreen(ShowRunning)) << "the show did not start";
  // No input for several timeouts, and still the screen saver stays off.
  unsigned long idle_ms = 0;
  bool stayed_off = true;
  EXPECT_TRUE(WaitFor(
      [&] {
        stayed_off = stayed_off && session.ScreenSaverRunning(&idle_ms) == std::optional<bool>(false);
        return !stayed_off || idle_ms >= 4000u * kScreenSaverTimeoutSeconds;
      },
      20000));
  EXPECT_TRUE(stayed_off) << "the screen saver started during the show, " << idle_ms << " ms after the last key";

  session.Key("b");
  EXPECT_TRUE(WaitFor(saver_on)) << "the screen saver did not start back at the welcome page";

  session.Key("1");
  ASSERT_TRUE(session.WaitForScreen(ShowRunning)) << "the second show did not start";
  session.Key("q");  // ends the show with the farewell, shown for three seconds
  EXPECT_TRUE(WaitFor([&] { return session.ProgramPid() > 0 && saver_on(); }, 2900))
      << "the screen saver did not start at the farewell";
  const auto end = session.WaitForProgramEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exit_code, 0);
}

}  // namespace
}  // namespace window_e2e
