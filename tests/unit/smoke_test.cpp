// First proof that the program runs from start to farewell on the memory display.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

TEST(ProgramRun, FiveAtTheMenuSaysFarewell) {
  testing_support::ProgramRunSetup setup;
  setup.script = testing_support::TypedKeys("5");
  const auto result = testing_support::RunProgram(setup);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(testing_support::RowText(result.final_state.text, 4).substr(0, 34), " I'm glad you tried Dazzle Beads! ");
}
