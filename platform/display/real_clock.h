// The real monotonic clock and exact sleeps for displays that run in real
// time: absolute deadlines and a 1 ns timer slack keep pauses from drifting.
#pragma once

#include <time.h>

#include <cstdint>

namespace platform {

// Nanoseconds on CLOCK_MONOTONIC.
int64_t MonotonicNowNs();
// `duration_ns` (not negative), or a moment of CLOCK_MONOTONIC, as the kernel's sleeps and polls take it.
timespec TimespecFromNs(int64_t duration_ns);
// Sleeps until CLOCK_MONOTONIC reaches deadline_ns; returns early only when a signal arrives.
void SleepUntilNs(int64_t deadline_ns);
// Asks the kernel to wake this thread within 1 ns of its deadlines instead of the default 50 us.
void UseFineTimerSlack();

}  // namespace platform
