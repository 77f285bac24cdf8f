// The welcome page and its menu: the page cell by cell, keys that only
// redraw it, and extended keys that reach the menu as two characters.
#include <gtest/gtest.h>

#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/script_building.h"

namespace {

using testing_support::AfterShow;
using testing_support::AtStep;
using testing_support::Extended;
using testing_support::Key;
using testing_support::OneAtATime;
using testing_support::RunProgram;
using testing_support::SameScreen;
using testing_support::WelcomePageScreen;

// The 5 ends the program at the first menu, so there is exactly one key wait, and the screen kept
// from it is the page as first shown.
TEST(WelcomePage, FirstVisitShowsEveryRowInYellowOnMagentaWithTheCursorBehindThePrompt) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('5')};
  const auto result = RunProgram(setup);
  ASSERT_EQ(result.key_wait_screens.size(), 1u);
  EXPECT_TRUE(SameScreen(WelcomePageScreen(), result.key_wait_screens[0]));
}

TEST(WelcomePage, FirstVisitIsYellowOnMagentaWhateverTheScreenShowedAtStart) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('5')};
  setup.prepare = [](platform::MemoryDisplay&, platform::Machine& machine) {
    // Fills every cell and sets another current attribute, so a cell the page fails to clear, or a
    // colour it takes over from before, shows up in the comparison.
    machine.video.text.fill(platform::TextCell{'#', 0xF1});
    machine.console.attribute = 0x71;
  };
  const auto result = RunProgram(setup);
  ASSERT_EQ(result.key_wait_screens.size(), 1u);
  EXPECT_TRUE(SameScreen(WelcomePageScreen(), result.key_wait_screens[0]));
}

TEST(WelcomePage, AfterAReturnFromAShowLooksAsOnTheFirstVisit) {
  for (char mode_key : {'1', '4'}) {
    SCOPED_TRACE(mode_key);
    testing_support::ProgramRunSetup setup;
    // The mode key opens a show, b at its third step returns to the menu, and the 5 is held back
    // until that show is over. The second wait screen is therefore the page drawn after graphics.
    setup.script = {Key(mode_key), AtStep('b', 3), AfterShow('5', 1)};
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_EQ(result.key_wait_screens.size(), 2u);
    EXPECT_TRUE(SameScreen(WelcomePageScreen(), result.key_wait_screens[1]));
  }
}

TEST(WelcomePage, KeysOutsideOneToFiveRedrawThePageAndOpenNothing) {
  // Includes the neighbours of the valid range, 0 and 6, the b that has a meaning inside a show,
  // and the 3 that an interrupt produces.
  for (char key : {'0', '6', '9', 'a', 'Z', 'n', 'b', '\r', '\x1b', ' ', '\x03'}) {
    SCOPED_TRACE(static_cast<int>(key));
    testing_support::ProgramRunSetup setup;
    setup.script = OneAtATime({Key(key), Key('5')});
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_EQ(result.key_wait_screens.size(), 2u);
    EXPECT_TRUE(SameScreen(WelcomePageScreen(), result.key_wait_screens[1]));
    // The unchanged page alone would not prove that nothing opened and closed in between, so the
    // graphics calls are counted too.
    EXPECT_EQ(result.open_calls, 0);
    EXPECT_EQ(result.install_calls, 0);
  }
}

TEST(WelcomePage, EveryInvalidKeyInARowWaitsAgainOnAFreshPage) {
  testing_support::ProgramRunSetup setup;
  setup.script = OneAtATime({Key('x'), Key('7'), Key('y'), Key('5')});
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  // Four keys make four waits: three invalid ones that each lead to a new page, and the 5 that
  // ends the program.
  ASSERT_EQ(result.key_wait_screens.size(), 4u);
  for (const auto& screen : result.key_wait_screens) EXPECT_TRUE(SameScreen(WelcomePageScreen(), screen));
}

struct ExtendedKeyCase {
  const char* name;
  uint8_t scan_code;
  int opened_width;  // 0: nothing opens
  int opened_height;
  size_t key_waits;  // the scan code is read at once, without a wait
};

// The 0 is no menu choice and redraws the page; the scan code then counts as an ordinary
// character. 0x31 is the character 1 and opens 320 by 200, while 0x3B and 0x48 are a semicolon and
// H, which redraw again and wait for the 5.
TEST(WelcomePage, AnExtendedKeyRedrawsOnItsZeroThenIsDispatchedByItsScanCode) {
  const ExtendedKeyCase cases[] = {
      {"Alt+N gives '1'", 0x31, 320, 200, 1},
      {"Alt+M gives '2'", 0x32, 640, 480, 1},
      {"F1 redraws twice", 0x3B, 0, 0, 2},
      {"Up arrow redraws twice", 0x48, 0, 0, 2},
  };
  for (const ExtendedKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ProgramRunSetup setup;
    setup.script = OneAtATime({Extended(c.scan_code)});
    // The run must be ended where the key has led: by q at the first step of a show, or by 5 at
    // the menu when nothing opened.
    setup.script.push_back(c.opened_width != 0 ? AtStep('q', 1) : AfterShow('5', 1));
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.key_wait_screens.size(), c.key_waits);
    if (c.opened_width == 0) {
      EXPECT_TRUE(result.graphics_opens.empty());
    } else {
      ASSERT_EQ(result.graphics_opens.size(), 1u);
      EXPECT_EQ(result.graphics_opens[0].width, c.opened_width);
      EXPECT_EQ(result.graphics_opens[0].height, c.opened_height);
      EXPECT_EQ(result.poll_count, 1u);
    }
  }
}

}  // namespace
