// The show's pauses as the benchmarks and the web page count them: a wait
// woken before its deadline and entered again is the same pause, a deadline
// already passed asks for no time, and whole milliseconds round up per pause.
#include "platform/display/pause_and_step_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000;

struct Wait {
  int64_t deadline_ns;
  int64_t now_ns;
};

struct CountCase {
  const char* name;
  std::vector<Wait> waits;
  uint64_t pauses;
  int64_t requested_pause_ns;
  int64_t requested_pause_ms;
};

class PauseCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(PauseCounting, CountsEachDeadlineOnceWithTheTimeItAskedFor) {
  const CountCase& count_case = GetParam();
  platform::PauseAndStepCounter counter;
  for (const Wait& wait : count_case.waits) counter.NoteWait(wait.deadline_ns, wait.now_ns);
  EXPECT_EQ(counter.Pauses(), count_case.pauses);
  EXPECT_EQ(counter.RequestedPauseNs(), count_case.requested_pause_ns);
  EXPECT_EQ(counter.RequestedPauseMs(), count_case.requested_pause_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, PauseCounting,
    ::testing::Values(CountCase{"TwoPauses", {{10 * kMs, 0}, {25 * kMs, 10 * kMs}}, 2, 25 * kMs, 25},
                      // A key or a signal woke the wait at 4 ms; the show waits on for the same deadline.
                      CountCase{
                          "AWaitEnteredAgainIsTheSamePause", {{10 * kMs, 0}, {10 * kMs, 4 * kMs}}, 1, 10 * kMs, 10},
                      CountCase{"ADeadlineAlreadyPassedAsksForNoTime", {{5 * kMs, 8 * kMs}}, 1, 0, 0},
                      CountCase{"PartMillisecondsRoundUpPerPause", {{kMs / 2, 0}, {kMs, kMs / 2}}, 2, kMs, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepCounting, EveryStepCountsWhateverThePauses) {
  platform::PauseAndStepCounter counter;
  counter.NoteStep();
  counter.NoteWait(10 * kMs, 0);
  counter.NoteStep();
  counter.NoteStep();
  EXPECT_EQ(counter.Steps(), 3u);
  EXPECT_EQ(counter.Pauses(), 1u);
}

}  // namespace
