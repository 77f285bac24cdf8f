// The real program on screens of several sizes: the welcome page and every
// mode's lights fill the largest 4:3 rectangle of the screen, centred, with
// black only outside it.
#include <gtest/gtest.h>

#include <string>

#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

// Starts a fresh X server and program for each screen size, then measures screenshots against the
// picture area computed from that size. One program run goes through all four modes, returning to
// the welcome page after each, and finally ends from the menu.
struct ScreenSize {
  int width;
  int height;
};

// Touching edges count as inside, since x + width is the first column past a box.
bool Inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Boxes are compared as text so that a failed check prints both sizes and positions.
std::string Describe(const Box& box) {
  return std::to_string(box.width) + "x" + std::to_string(box.height) + " at " + std::to_string(box.x) + "," +
         std::to_string(box.y);
}

class PictureFill : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(PictureFill, TheWelcomePageAndTheLightsOfEveryModeFillTheLargest4To3Rectangle) {
  const ScreenSize size = GetParam();
  XSession session(size.width, size.height);
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  session.StartProgram();
  ASSERT_NE(session.FindAndFocusWindow(), 0u) << "no window named Dazzle Beads appeared";
  const Box picture = Largest4To3(size.width, size.height);

  const auto page = session.WaitForScreen(WelcomePageShown);
  ASSERT_TRUE(page) << "the welcome page did not appear";
  // The magenta box shows that the page reaches every edge of the picture; the lit box on the next
  // line shows that nothing but black lies beyond it.
  EXPECT_EQ(Describe(BoundingBoxOf(*page, kMagenta)), Describe(picture));
  EXPECT_EQ(Describe(LitBox(*page)), Describe(picture));

  for (const char* mode_key : {"1", "2", "3", "4"}) {
    session.Key(mode_key);
    // Random lights reach out towards every edge of the picture within a few seconds.
    const auto spread = session.WaitForScreen(
        [&](const Screenshot& shot) {
          const Box lit = LitBox(shot);
          // Without magenta the page is gone. The factors 10 and 9 test for nine tenths in whole
          // numbers: a 1024x768 picture needs lights at least 922 wide and 692 high.
          return BoundingBoxOf(shot, kMagenta).width == 0 && lit.width * 10 >= picture.width * 9 &&
                 lit.height * 10 >= picture.height * 9;
        },
        20000);
    ASSERT_TRUE(spread) << "mode " << mode_key << ": the lights never spread over the picture";
    const Box lit = LitBox(*spread);
    // Checked on the screenshot that ended the wait, so a light outside the picture fails here
    // instead of prolonging the wait.
    EXPECT_TRUE(Inside(lit, picture)) << "mode " << mode_key << ": lights over " << Describe(lit)
                                      << ", outside the picture " << Describe(picture);
    session.Key("b");
    // The next mode key is meant for the menu, so the page must be back before it is sent.
    ASSERT_TRUE(session.WaitForScreen(WelcomePageShown)) << "mode " << mode_key << ": no way back to the menu";
  }
  session.Key("5");
  const auto end = session.WaitForProgramEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureFill,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080}, ScreenSize{2560, 1440},
                                           ScreenSize{3840, 2160}, ScreenSize{1280, 1024}),
                         [](const auto& info) {
                           // Gives names such as 1366x768, using only characters GoogleTest
                           // accepts in a test name.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace window_e2e
