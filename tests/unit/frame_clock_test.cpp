// The frame clock on a virtual clock: its decisions one by one in a table
// (whole runs of the show through the displays' wait loop are in
// frame_clock_wait_test.cpp).
#include "platform/display/frame_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::FrameClock;
using platform::FrameMoment;
using platform::FrameStep;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPeriodNs = 16 * kMs;  // a round period keeps the table's moments readable
constexpr int64_t kNoWake = FrameStep::kNoWake;

// One decision: the clock has drawn its last frame at `last_drawn_ns` (or never, when negative), a wait saw the change
// first at `change_seen_ns` (or at this moment, when negative), and it is asked at `moment`.
struct DecisionRow {
  const char* name;
  int64_t last_drawn_ns;
  int64_t last_cost_ns;
  int64_t change_seen_ns;
  FrameMoment moment;
  FrameStep::Kind expect_kind;
  int64_t expect_wake_ns;        // for kSleep
  int64_t expect_program_clock;  // the program's clock after the decision
};

FrameMoment At(int64_t wall_ns, int64_t deadline_ns, bool change_pending, bool output_ready = true,
               int64_t next_text_change_ns = -1) {
  return FrameMoment{wall_ns, deadline_ns, next_text_change_ns, change_pending, output_ready};
}

const DecisionRow kDecisionRows[] = {
    // The frame at 160 ms stands for everything up to 176 ms.
    {"DeadlineTheNextFrameStandsForEndsAtOnceAndMovesTheProgramsClock", 160 * kMs, 0, -1,
     At(161 * kMs, 176 * kMs, false), FrameStep::Kind::kReturn, kNoWake, 176 * kMs},
    {"ChangeLeftForTheFrameWhenTheDeadlineIsCovered", 160 * kMs, 0, -1, At(161 * kMs, 170 * kMs, true),
     FrameStep::Kind::kReturn, kNoWake, 170 * kMs},
    {"DeadlineBeyondTheHorizonDrawsTheWaitingChange", 144 * kMs, 0, -1, At(161 * kMs, 180 * kMs, true),
     FrameStep::Kind::kDraw, kNoWake, 161 * kMs},
    {"AfterTheFrameSleepUntilTheFrameThatStandsForTheDeadline", 160 * kMs, 0, -1, At(161 * kMs, 195 * kMs, false),
     FrameStep::Kind::kSleep, 192 * kMs, 161 * kMs},
    {"OneFrameAFrameAnotherChangeWaitsForTheNextFrame", 160 * kMs, 0, -1, At(163 * kMs, 400 * kMs, true),
     FrameStep::Kind::kSleep, 176 * kMs, 163 * kMs},
    {"AWakeALittleEarlyCountsAsItsFrame", 160 * kMs, 0, -1, At(175 * kMs, 192 * kMs, false), FrameStep::Kind::kReturn,
     kNoWake, 192 * kMs},
    {"AFrameThatDoesNotFitBeforeTheDeadlineIsLeftToALaterWait", 144 * kMs, 10 * kMs, -1, At(161 * kMs, 180 * kMs, true),
     FrameStep::Kind::kSleep, 176 * kMs, 161 * kMs},
    {"AChangeThatDidNotFitIsDrawnOnceOverdueEvenWhenTheDeadlineIsCovered", 144 * kMs, 10 * kMs, 161 * kMs,
     At(178 * kMs, 180 * kMs, true), FrameStep::Kind::kDraw, kNoWake, 178 * kMs},
    {"DeadlineLongPastEndsAtOnceWithoutAFrame", 160 * kMs, 0, -1, At(161 * kMs, 100 * kMs, true),
     FrameStep::Kind::kReturn, kNoWake, 161 * kMs},
    {"OutputNotTakenNoFrameAndNoWakeForIt", 144 * kMs, 0, -1, At(161 * kMs, -1, true, false), FrameStep::Kind::kSleep,
     kNoWake, 161 * kMs},
    {"KeyWaitSleepsUntilTheTextPagesNextPhase", 160 * kMs, 0, -1, At(161 * kMs, -1, false, true, 228 * kMs),
     FrameStep::Kind::kSleep, 228 * kMs, 161 * kMs},
    {"APhaseTheNextFrameStandsForIsDrawnAtOnceWithTheClockMovedOnToIt", 144 * kMs, 0, -1,
     At(161 * kMs, -1, false, true, 170 * kMs), FrameStep::Kind::kDraw, kNoWake, 170 * kMs},
    {"KeyWaitWithNothingToShowSleepsWithoutATimeLimit", 160 * kMs, 0, -1, At(161 * kMs, -1, false),
     FrameStep::Kind::kSleep, kNoWake, 161 * kMs},
    {"FirstFrameOfANewScreenAtOnce", -1, 0, -1, At(161 * kMs, -1, true), FrameStep::Kind::kDraw, kNoWake, 161 * kMs},
};

void PrintTo(const DecisionRow& row, std::ostream* out) { *out << row.name; }

class FrameClockDecision : public ::testing::TestWithParam<DecisionRow> {};

TEST_P(FrameClockDecision, ReturnsDrawsOrSleepsByTheHorizon) {
  const DecisionRow& row = GetParam();
  FrameClock clock(kPeriodNs);
  if (row.last_drawn_ns >= 0) clock.FrameDrawn(row.last_drawn_ns, row.last_drawn_ns + row.last_cost_ns);
  if (row.change_seen_ns >= 0) {
    FrameMoment earlier = row.moment;
    earlier.wall_ns = row.change_seen_ns;
    clock.Next(earlier);
  }
  const FrameStep step = clock.Next(row.moment);
  EXPECT_EQ(step.kind, row.expect_kind);
  if (row.expect_kind == FrameStep::Kind::kSleep) {
    EXPECT_EQ(step.wake_ns, row.expect_wake_ns);
  }
  EXPECT_EQ(clock.ProgramNowNs(row.moment.wall_ns), row.expect_program_clock);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameClockDecision, ::testing::ValuesIn(kDecisionRows),
                         [](const ::testing::TestParamInfo<DecisionRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(FrameClock, ADrawLeftUndoneForAScreenStillTakingTheLastIsCountedOnceAFrame) {
  FrameClock clock(kPeriodNs);
  clock.FrameDrawn(144 * kMs, 144 * kMs);
  clock.Next(At(161 * kMs, 400 * kMs, true, false));
  clock.Next(At(162 * kMs, 400 * kMs, true, false));
  EXPECT_EQ(clock.DroppedFrames(), 1u);
  clock.Next(At(177 * kMs, 400 * kMs, true, false));
  EXPECT_EQ(clock.DroppedFrames(), 2u);
}

TEST(FrameClock, AWakeWhileTheScreenHoldsTheShowKeepsItWhereItStood) {
  FrameClock clock(kPeriodNs);
  clock.FollowScreenFrames(0);
  // A deadline two frames off asks the screen for a frame, which never comes: its outputs are off.
  ASSERT_TRUE(clock.Next(At(10 * kMs, 40 * kMs, false)).frame_wanted);
  const int64_t held_from_ns = 10 * kMs + FrameClock::kHoldFrames * kPeriodNs;
  // A second later something else wakes the wait (the outputs' power coming back before their first frame): the
  // pauses up to the hold's start end, a later one waits for the frame without a time limit.
  EXPECT_EQ(clock.Next(At(1000 * kMs, 40 * kMs, false)).kind, FrameStep::Kind::kReturn);
  const FrameStep later = clock.Next(At(1000 * kMs, held_from_ns + 1 * kMs, true));
  EXPECT_EQ(later.kind, FrameStep::Kind::kSleep);
  EXPECT_EQ(later.wake_ns, kNoWake);
  EXPECT_TRUE(later.frame_wanted);
  EXPECT_EQ(clock.ProgramNowNs(1000 * kMs), held_from_ns);
  // The frame comes: the show goes on from where it stood.
  clock.FrameCame(1010 * kMs);
  EXPECT_EQ(clock.ProgramNowNs(1010 * kMs), held_from_ns);
  EXPECT_EQ(clock.Next(At(1010 * kMs, held_from_ns + 1 * kMs, false)).kind, FrameStep::Kind::kReturn);
}

// A new screen (a window opened anew) gets no frame before its first picture shows it: the frame the old screen asked
// for, right after its last picture or so long ago that it held the show, stands in the way of neither.
struct NewScreenCase {
  const char* name;
  int64_t opened_ns;  // when the new screen came; the old one asked for a frame at 161 ms
};

void PrintTo(const NewScreenCase& new_screen, std::ostream* out) { *out << new_screen.name; }

class FrameClockNewScreen : public ::testing::TestWithParam<NewScreenCase> {};

TEST_P(FrameClockNewScreen, DrawsItsFirstFrameAtOnceAndTheShowGoesOnFromWhereItStood) {
  FrameClock clock(kPeriodNs);
  clock.FollowScreenFrames(0);
  clock.FrameDrawn(160 * kMs, 160 * kMs);
  // A change just after a picture waits for the screen's next frame.
  ASSERT_TRUE(clock.Next(At(161 * kMs, -1, true)).frame_wanted);
  const int64_t opened_ns = GetParam().opened_ns;
  ASSERT_EQ(clock.Next(At(opened_ns, -1, true)).kind, FrameStep::Kind::kSleep);
  const int64_t stood_ns = clock.ProgramNowNs(opened_ns);
  clock.Restart(opened_ns);
  EXPECT_EQ(clock.Next(At(opened_ns, -1, true)).kind, FrameStep::Kind::kDraw);
  EXPECT_EQ(clock.ProgramNowNs(opened_ns), stood_ns);
  EXPECT_EQ(clock.ProgramNowNs(opened_ns + 5 * kMs), stood_ns + 5 * kMs);
}

const NewScreenCase kNewScreenCases[] = {
    {"WithinThePeriodAfterTheOldScreensLastPicture", 165 * kMs},
    {"AfterTheOldScreenHeldTheShow", 1000 * kMs},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameClockNewScreen, ::testing::ValuesIn(kNewScreenCases),
                         [](const ::testing::TestParamInfo<NewScreenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
