// The farewell, the program's normal end: the same screen cell by cell and
// exit code 0 from the menu, after a show and from inside a show.
#include <gtest/gtest.h>

#include "tests/support/expected_screens.h"
#include "tests/support/program_run.h"
#include "tests/support/script_building.h"

namespace {

using testing_support::AfterShow;
using testing_support::AtStep;
using testing_support::Extended;
using testing_support::Key;

// Each case feeds a list of scripted keys to a complete program run and inspects the machine state
// left at the end. The script fixes when a key arrives: at the menu, at a given step of a show, or
// after a show has ended. However the run ends, the screen and exit code must match, and only the
// number of graphics opens differs, one for each show started.
struct FarewellCase {
  const char* name;
  std::vector<platform::ScriptedKey> script;
  int graphics_opens;
};

// The extended key with the scan code of 'n' has a case of its own, so that it must end the show
// like other extended keys.
TEST(Farewell, LeavesTheSameScreenAndExitCodeZeroFromEveryWayIn) {
  const FarewellCase cases[] = {
      {"5 on the first page", {Key('5')}, 0},
      {"5 after a show", {Key('1'), AtStep('b', 2), AfterShow('5', 1)}, 1},
      {"q in the show", {Key('2'), AtStep('q', 3)}, 1},
      {"Q in a second show", {Key('1'), AtStep('B', 2), AfterShow('4', 1), AtStep('Q', 5)}, 2},
      {"Esc in the show", {Key('3'), AtStep('\x1b', 2)}, 1},
      {"a blank in the show", {Key('4'), AtStep(' ', 2)}, 1},
      {"Enter in the show", {Key('1'), AtStep('\r', 2)}, 1},
      {"a digit in the show", {Key('1'), AtStep('1', 2)}, 1},
      {"Ctrl-C as a key in the show", {Key('1'), AtStep('\x03', 2)}, 1},
      {"an extended key in the show", {Key('2'), AtStep(Extended(0x3B), 2)}, 1},
      {"an extended key whose scan code is 'n'", {Key('2'), AtStep(Extended('n'), 2)}, 1},
      {"an interrupt signal in the show", {Key('2'), testing_support::InterruptAtStep(2)}, 1},
  };
  for (const FarewellCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ProgramRunSetup setup;
    setup.script = c.script;
    const auto result = testing_support::RunProgram(setup);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.shut_down);
    EXPECT_EQ(result.final_state.mode, platform::ScreenMode::kText);
    // An empty framebuffer shows that graphics were closed before the end, even when the key came
    // in the middle of a show.
    EXPECT_TRUE(result.final_state.framebuffer.empty());
    EXPECT_TRUE(
        testing_support::SameScreen(testing_support::FarewellScreen(), testing_support::ScreenOf(result.final_state)));
    EXPECT_EQ(static_cast<int>(result.graphics_opens.size()), c.graphics_opens);
    EXPECT_EQ(result.standard_output, "");
  }
}

TEST(Farewell, KeysStillQueuedAreLeftUnread) {
  testing_support::ProgramRunSetup setup;
  setup.script = {Key('1'), AtStep('q', 2), AtStep('b', 2), AtStep('5', 2)};
  const auto result = testing_support::RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  // The q due at step 2 is found by the second poll, so a third poll would mean that the show had
  // gone on.
  EXPECT_EQ(result.poll_count, 2u);
  // The one waiting read is the menu's, which took '1'. The farewell itself must not wait for a
  // key, or the queued b or 5 would be consumed.
  EXPECT_EQ(result.key_wait_screens.size(), 1u);
  EXPECT_TRUE(
      testing_support::SameScreen(testing_support::FarewellScreen(), testing_support::ScreenOf(result.final_state)));
}

}  // namespace
