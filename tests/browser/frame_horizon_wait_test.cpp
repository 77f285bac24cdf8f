// The browser display's wait rule: each step as a table, and the 1024x768
// show's pauses on a virtual page clock with an animation frame every
// 1/60 s, where one wake a frame must do every pause and the pace must hold.
#include "platform/display/browser/frame_horizon_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using platform::NextWaitStep;
using platform::WaitStep;
using Kind = WaitStep::Kind;

// All times here are in nanoseconds; this factor lets the tables and pauses be written in
// milliseconds.
constexpr int64_t kMs = 1'000'000;
// Marks an absent time: no deadline, no phase change, or a sleep without a time limit.
constexpr int64_t kNone = -1;

struct Case {
  std::string what;
  int64_t clock_ns;
  int64_t horizon_ns;
  int64_t deadline_ns;
  int64_t change_ns;
  // Given as kind, clock, wake time; which of the two times is checked depends on the kind.
  WaitStep expected;
};

TEST(FrameHorizonWait, EachStepFollowsTheHorizon) {
  // Every row has the clock at 100 ms and the horizon at 125 ms. A deadline up to the horizon
  // wins, even over an earlier change: 120 against 114 returns at 120. Otherwise a change within
  // the horizon is shown, and failing that the wait sleeps until the sooner time: 300 and 214 give
  // 214.
  const Case cases[] = {
      {"a deadline within the horizon ends the wait on it",
       100 * kMs,
       125 * kMs,
       110 * kMs,
       kNone,
       {Kind::kReturn, 110 * kMs, kNone}},
      {"a deadline on the horizon ends the wait too",
       100 * kMs,
       125 * kMs,
       125 * kMs,
       kNone,
       {Kind::kReturn, 125 * kMs, kNone}},
      {"a deadline passed leaves the clock where it is",
       100 * kMs,
       125 * kMs,
       90 * kMs,
       kNone,
       {Kind::kReturn, 100 * kMs, kNone}},
      {"a deadline beyond the horizon sleeps until it",
       100 * kMs,
       125 * kMs,
       130 * kMs,
       kNone,
       {Kind::kSleep, 100 * kMs, 130 * kMs}},
      {"a phase change within the horizon is shown at its moment",
       100 * kMs,
       125 * kMs,
       kNone,
       114 * kMs,
       {Kind::kShowChange, 114 * kMs, kNone}},
      {"a phase change before a deadline beyond the horizon is shown",
       100 * kMs,
       125 * kMs,
       200 * kMs,
       114 * kMs,
       {Kind::kShowChange, 114 * kMs, kNone}},
      {"a deadline within the horizon goes past a phase change before it",
       100 * kMs,
       125 * kMs,
       120 * kMs,
       114 * kMs,
       {Kind::kReturn, 120 * kMs, kNone}},
      {"a phase change beyond the horizon is slept for",
       100 * kMs,
       125 * kMs,
       kNone,
       214 * kMs,
       {Kind::kSleep, 100 * kMs, 214 * kMs}},
      {"the sooner of a deadline and a phase change ends the sleep",
       100 * kMs,
       125 * kMs,
       300 * kMs,
       214 * kMs,
       {Kind::kSleep, 100 * kMs, 214 * kMs}},
      {"the deadline when it comes before the phase change",
       100 * kMs,
       125 * kMs,
       150 * kMs,
       214 * kMs,
       {Kind::kSleep, 100 * kMs, 150 * kMs}},
      {"no deadline and no change sleep without a time limit",
       100 * kMs,
       125 * kMs,
       kNone,
       kNone,
       {Kind::kSleep, 100 * kMs, kNone}},
  };
  for (const Case& test_case : cases) {
    const WaitStep step =
        NextWaitStep(test_case.clock_ns, test_case.horizon_ns, test_case.deadline_ns, test_case.change_ns);
    EXPECT_EQ(step.kind, test_case.expected.kind) << test_case.what;
    // A sleep is judged by its wake time alone, the other kinds by the clock they set; the
    // remaining time in the row is not compared.
    if (step.kind == Kind::kSleep) {
      EXPECT_EQ(step.wake_ns, test_case.expected.wake_ns) << test_case.what;
    } else {
      EXPECT_EQ(step.clock_ns, test_case.expected.clock_ns) << test_case.what;
    }
  }
}

// The page: a clock that stands at animation frames, one every kPeriodNs, with the horizon one and a half periods on.
class FramePage {
 public:
  static constexpr int64_t kPeriodNs = 16'666'667;
  int64_t NowNs() const { return frame_ * kPeriodNs; }
  // Multiplying before halving keeps the integer loss below 1 ns: at frame 0 the horizon is
  // 25,000,000 ns.
  int64_t HorizonNs() const { return NowNs() + kPeriodNs * 3 / 2; }
  // Wakes the program at the first frame whose horizon reaches `wake_ns`.
  void SleepUntil(int64_t wake_ns) {
    ++sleeps_;
    // At least one frame always passes, so sleeps can never outnumber frames. From frame 0, a wake
    // time of 30 ms stops at frame 1, whose horizon is about 41.7 ms.
    do ++frame_;
    while (HorizonNs() < wake_ns);
  }
  int64_t Frames() const { return frame_; }
  int Sleeps() const { return sleeps_; }

 private:
  int64_t frame_ = 0;
  int sleeps_ = 0;
};

TEST(FrameHorizonWait, OneWakeAFrameDoesEveryPauseAtItsPace) {
  FramePage page;
  int64_t clock_ns = 0;
  int64_t requested_ns = 0;
  int pauses = 0;
  // A fixed start value gives the same pauses on every run.
  uint32_t random = 12345;
  // The 1024x768 show's step: two pauses below 13 ms, each followed by one of 1 ms.
  for (int step = 0; step < 700; ++step) {
    for (int pause = 0; pause < 4; ++pause) {
      random = random * 1103515245u + 12345u;
      // Odd turns pause 1 ms, even ones 0 to 12 ms, the range below the 13 ms bound.
      const int64_t pause_ns = (pause % 2 == 1 ? 1 : static_cast<int64_t>((random >> 16) % 13)) * kMs;
      // A pause of zero neither waits nor counts, so `pauses` holds real waits only.
      if (pause_ns == 0) continue;
      ++pauses;
      requested_ns += pause_ns;
      const int64_t deadline_ns = std::max(clock_ns, page.NowNs()) + pause_ns;
      for (;;) {
        // After a sleep the page may have moved past the program's clock, so it is caught up
        // before the next step is asked for.
        clock_ns = std::max(clock_ns, page.NowNs());
        const WaitStep wait_step = NextWaitStep(clock_ns, page.HorizonNs(), deadline_ns, kNone);
        if (wait_step.kind == Kind::kReturn) {
          clock_ns = wait_step.clock_ns;
          break;
        }
        // With no phase change given, only a sleep may remain; ASSERT leaves the test instead of
        // looping on a wrong step.
        ASSERT_EQ(wait_step.kind, Kind::kSleep);
        page.SleepUntil(wait_step.wake_ns);
      }
      // This holds because a slept-for deadline lies beyond the old horizon, 1.5 periods on, while
      // the wake comes one period on: the frame never overshoots it.
      ASSERT_EQ(clock_ns, deadline_ns) << "every pause ends on its deadline, never later";
      ASSERT_GE(clock_ns, page.NowNs()) << "the program's clock never falls behind the page's";
      ASSERT_LE(clock_ns, page.HorizonNs()) << "nor runs ahead of the next frame's horizon";
    }
  }
  EXPECT_EQ(clock_ns, requested_ns) << "the pace is exactly the pauses asked for";
  EXPECT_LE(page.Sleeps(), page.Frames()) << "at most one wake a frame";
  // A step averages 14 ms (6 + 1 + 6 + 1), less than one frame, so a wake covers about four pauses
  // and the factor of 3 leaves some room.
  EXPECT_LT(page.Sleeps() * 3, pauses) << "far fewer wakes than pauses";
}

}  // namespace
