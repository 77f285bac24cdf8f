// One ppoll() on a display's descriptor and the signal wake pipe, with the
// deadline turned into the relative timeout ppoll() takes.
#include "platform/display/descriptor_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/real_clock.h"
#include "platform/signal_wake.h"

namespace platform {

DescriptorWake WaitForDescriptorOrSignal(int descriptor, short events, int64_t until_ns) {
  pollfd watched[2] = {{descriptor, events, 0}, {SignalWakeReadFd(), POLLIN, 0}};
  timespec timeout{};
  if (until_ns >= 0) timeout = TimespecFromNs(std::max<int64_t>(until_ns - MonotonicNowNs(), 0));
  DescriptorWake wake;
  wake.ready = ppoll(watched, 2, until_ns >= 0 ? &timeout : nullptr, nullptr);
  if (wake.ready < 0) {
    wake.poll_errno = errno;
    return wake;
  }
  wake.revents = watched[0].revents;
  if (watched[1].revents != 0) {
    DrainSignalWake();
    wake.signalled = true;
  }
  return wake;
}

}  // namespace platform
