// The program's random generator: its known first numbers from the state
// 0, one step of the state per call, and results always below the bound.
#include <gtest/gtest.h>

#include <vector>

#include "show/program_variables.h"
#include "show/show_program.h"
#include "tests/support/started_machine.h"

namespace {

// Pins the generator down through its results and the shared RandomState: a call turns the state s
// into s * 134775813 + 1 modulo 2^32 and returns the upper 32 bits of the new state times the
// bound. Every test sets the state itself after starting a machine, so its sequence is the same on
// each run.
struct Draw {
  uint16_t bound;
  uint16_t result;
};

TEST(RandomBelow, FromStateZeroGivesTheFirstStepOfEachModeAsKnown) {
  const std::vector<Draw> first_step_320x200 = {{320, 0}, {200, 6}, {256, 220}, {145, 29}, {256, 69},
                                                {64, 42}, {64, 20}, {64, 10},   {145, 53}};
  const std::vector<Draw> first_step_640x480 = {{640, 0}, {480, 15}, {256, 220}, {31, 6}, {256, 69},
                                                {64, 42}, {64, 20},  {64, 10},   {31, 11}};
  for (const auto& draws : {first_step_320x200, first_step_640x480}) {
    testing_support::StartedMachine started;
    RandomState = 0;
    // From 0 the first call makes the state 1, and 1 * 320 >> 32 is 0. The second makes it
    // 134775814, about 0.0314 of 2^32, which gives 6 for the bound 200 and 15 for 480.
    for (const Draw& draw : draws) EXPECT_EQ(RandomBelow(draw.bound), draw.result) << "bound " << draw.bound;
  }
}

TEST(RandomBelow, AdvancesTheStateOncePerCallWhateverTheBound) {
  testing_support::StartedMachine started;
  RandomState = 0;
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomState, 1u);
  RandomBelow(1);
  EXPECT_EQ(RandomState, 134775814u);
  RandomState = 0xFFFFFFFFu;
  RandomBelow(100);
  EXPECT_EQ(RandomState, static_cast<uint32_t>(0xFFFFFFFFu * 134775813u + 1u));
}

TEST(RandomBelow, ScalesTheNewStateToTheBoundByItsUpperBits) {
  testing_support::StartedMachine started;
  // The state before each call is the one the multiplier carries to the new
  // state wanted: (new - 1) times the multiplier's inverse modulo 2^32.
  uint32_t inverse = 1;
  // Newton's step doubles the number of correct low bits. The multiplier is 1 modulo 4, so the
  // start value 1 is right in 2 bits, then 4, 8, 16 and 32; the fifth round changes nothing.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  const struct {
    uint32_t new_state;
    uint16_t bound;
    uint16_t result;
  } cases[] = {
      {0x00000000u, 1000, 0}, {0x80000000u, 1000, 500}, {0xFFFFFFFFu, 1000, 999}, {0xFFFFFFFFu, 65535, 65534},
      {0x40000000u, 256, 64}, {0xC0000000u, 145, 108},  {0xFFFFFFFFu, 1, 0},      {0x12345678u, 0, 0},
  };
  for (const auto& c : cases) {
    RandomState = (c.new_state - 1u) * inverse;
    EXPECT_EQ(RandomBelow(c.bound), c.result) << std::hex << c.new_state << std::dec << " bound " << c.bound;
    EXPECT_EQ(RandomState, c.new_state);
  }
}

TEST(RandomBelow, StaysBelowEveryBoundAndReachesItsTop) {
  testing_support::StartedMachine started;
  RandomState = 0;
  for (uint16_t bound : {1, 2, 13, 64, 145, 256, 768, 1024, 65535}) {
    uint16_t highest = 0;
    for (int i = 0; i < 200000; ++i) {
      const uint16_t value = RandomBelow(bound);
      ASSERT_LT(value, bound);
      if (value > highest) highest = value;
    }
    // A value comes up about 195 times in 200000 draws at bound 1024 but only about 3 times at
    // 65535, so the top is not demanded there.
    if (bound <= 1024) {
      EXPECT_EQ(highest, bound - 1);
    }
  }
}

}  // namespace
