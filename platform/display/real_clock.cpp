// The real monotonic clock and absolute-deadline sleeps.
#include "platform/display/real_clock.h"

#include <sys/prctl.h>
#include <time.h>

namespace platform {

int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

timespec TimespecFromNs(int64_t duration_ns) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(duration_ns / 1'000'000'000);
  // The remainder stays below one second, as the kernel requires of tv_nsec: 1,500,000,000 ns
  // becomes 1 s and 500,000,000 ns.
  result.tv_nsec = static_cast<long>(duration_ns % 1'000'000'000);
  return result;
}

void SleepUntilNs(int64_t deadline_ns) {
  const timespec deadline = TimespecFromNs(deadline_ns);
  // With TIMER_ABSTIME, time lost before this call does not lengthen the sleep, and a deadline
  // already past returns at once.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void UseFineTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

}  // namespace platform
