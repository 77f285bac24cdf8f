// Graphics start-up: the menu key picks the mode, the driver is installed
// and registered on the first start-up only, and a failed open leaves the
// notice over the welcome page with exit code 1.
#include <gtest/gtest.h>

#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/script_building.h"

namespace {

using testing_support::AfterShow;
using testing_support::AtStep;
using testing_support::Key;
using testing_support::RunProgram;
using testing_support::SameScreen;

struct ModeCase {
  char menu_key;
  int width;
  int height;
};

constexpr ModeCase kModes[] = {{'1', 320, 200}, {'2', 640, 480}, {'3', 800, 600}, {'4', 1024, 768}};

TEST(GraphicsStart, EachMenuKeyOpensItsModeWithEveryPixelAtIndexZero) {
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.menu_key);
    testing_support::ProgramRunSetup setup;
    // The snapshot comes during the first pause, after the first light was set.
    setup.script = {Key(mode.menu_key), testing_support::AtTime('q', 1, true)};
    const auto result = RunProgram(setup);
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_EQ(result.graphics_opens.size(), 1u);
    EXPECT_EQ(result.graphics_opens[0].width, mode.width);
    EXPECT_EQ(result.graphics_opens[0].height, mode.height);
    ASSERT_EQ(result.snapshots.size(), 1u);
    const platform::VideoState& shown = result.snapshots[0];
    EXPECT_EQ(shown.mode, platform::ScreenMode::kGraphics);
    EXPECT_EQ(shown.graphics_width, mode.width);
    EXPECT_EQ(shown.graphics_height, mode.height);
    // One entry per pixel with no padding between rows: 320 x 200 gives 64000 entries, 1024 x 768
    // gives 786432.
    ASSERT_EQ(shown.framebuffer.size(), size_t(mode.width) * mode.height);
    size_t lit = 0;
    for (uint8_t index : shown.framebuffer) lit += index != 0;
    // One lit pixel is allowed because the first light is already in the picture; a light drawn
    // with index 0 would leave the count at 0, which passes too.
    EXPECT_LE(lit, 1u);
  }
}

TEST(GraphicsStart, TheDriverIsInstalledAndRegisteredOnceAcrossSeveralShows) {
  testing_support::ProgramRunSetup setup;
  // Step numbers run on across shows: each of the four shows lasts two steps, ending at 2, 4, 6
  // and 8. AfterShow answers the menu that follows the given show, so the modes are opened in the
  // order 1, 2, 4, 1.
  setup.script = {Key('1'),          AtStep('b', 2), AfterShow('2', 1), AtStep('B', 4),
                  AfterShow('4', 2), AtStep('b', 6), AfterShow('1', 3), AtStep('q', 8)};
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.install_calls, 1);
  EXPECT_EQ(result.register_calls, 1);
  EXPECT_EQ(result.open_calls, 4);
  ASSERT_EQ(result.graphics_opens.size(), 4u);
  EXPECT_EQ(result.graphics_opens[1].width, 640);
  EXPECT_EQ(result.graphics_opens[2].width, 1024);
  EXPECT_EQ(result.graphics_opens[3].width, 320);
  // One poll per step, so four shows of two steps give 8.
  EXPECT_EQ(result.poll_count, 8u);
}

TEST(GraphicsStart, BThenAModeKeyTypedAheadStartsTheNextShowWithoutWaiting) {
  testing_support::ProgramRunSetup setup;
  // Both keys are due at step 3. The b ends the show and the 2 stays queued for the menu; the
  // second show then runs steps 4 and 5.
  setup.script = {Key('1'), AtStep('b', 3), AtStep('2', 3), AtStep('q', 5)};
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  // The first menu waits for a key; the second finds the 2 already queued and so adds no entry.
  EXPECT_EQ(result.key_wait_screens.size(), 1u);
  ASSERT_EQ(result.graphics_opens.size(), 2u);
  EXPECT_EQ(result.graphics_opens[1].width, 640);
  EXPECT_EQ(result.graphics_opens[1].height, 480);
}

TEST(GraphicsStart, AModeTheDisplayDoesNotOfferOpensAs320x200AndTheShowRuns) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('4'), testing_support::AtTime('q', 1, true)};
  setup.prepare = [](platform::MemoryDisplay& display, platform::Machine&) { display.OfferOnlyLowResolution(true); };
  const auto result = RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  ASSERT_EQ(result.snapshots.size(), 1u);
  EXPECT_EQ(result.snapshots[0].mode, platform::ScreenMode::kGraphics);
  // Key 4 opens 1024 x 768 when the display offers it, so a width of 320 shows the fallback at
  // work.
  EXPECT_EQ(result.snapshots[0].graphics_width, 320);
  EXPECT_EQ(result.snapshots[0].graphics_height, 200);
  EXPECT_TRUE(SameScreen(testing_support::FarewellScreen(), testing_support::ScreenOf(result.final_state)));
}

struct FailureCase {
  const char* name;
  std::vector<platform::ScriptedKey> script;
  // Counted from 1 over the whole run: 2 lets the first show open and fails the one after it. It
  // equals opens in each row because nothing is opened after the failure.
  int failing_open;
  int opens;
};

TEST(GraphicsStart, AFailedOpenLeavesTheNoticeOverTheWelcomePageAndEndsWithExitCodeOne) {
  const FailureCase cases[] = {
      {"first start-up", {Key('3')}, 1, 1},
      {"first start-up, 320x200", {Key('1')}, 1, 1},
      {"after one show", {Key('1'), AtStep('b', 3), AfterShow('2', 1)}, 2, 2},
      {"after two shows", {Key('4'), AtStep('b', 2), AfterShow('3', 1), AtStep('b', 4), AfterShow('3', 2)}, 3, 3},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ProgramRunSetup setup;
    setup.script = c.script;
    setup.failing_graphics_opens = {c.failing_open};
    const auto result = RunProgram(setup);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(result.shut_down);
    EXPECT_EQ(result.final_state.mode, platform::ScreenMode::kText);
    EXPECT_TRUE(SameScreen(testing_support::FailureNoticeScreen(), testing_support::ScreenOf(result.final_state)));
    EXPECT_EQ(result.open_calls, c.opens);
    // Both counts are 1 even where the very first open fails, so neither call may depend on an
    // open succeeding, nor be repeated by later shows.
    EXPECT_EQ(result.install_calls, 1);
    EXPECT_EQ(result.register_calls, 1);
    EXPECT_EQ(result.standard_output, "");
  }
}

}  // namespace
