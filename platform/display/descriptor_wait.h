// The sleep every native display ends its waits with: ppoll() on one
// descriptor (the terminal, the window system's connection) and the signal
// wake pipe, until a moment of the monotonic clock.
#pragma once

#include <cstdint>

namespace platform {

// What ended a WaitForDescriptorOrSignal.
struct DescriptorWake {
  int ready = 0;           // ppoll()'s result: above 0 something woke it, 0 the moment came, below 0 it failed
  int poll_errno = 0;      // with ready below 0: errno (EINTR for a signal that wrote no wake)
  short revents = 0;       // what the descriptor showed
  bool signalled = false;  // a signal handler wrote the wake pipe; the pipe is drained already
};

// Sleeps until `descriptor` shows one of `events`, a signal handler wakes the pipe, or CLOCK_MONOTONIC reaches
// `until_ns` (a moment already past: at once; negative: no time limit).
DescriptorWake WaitForDescriptorOrSignal(int descriptor, short events, int64_t until_ns);

}  // namespace platform
