// The self-pipe behind SignalWakeReadFd: non-blocking at both ends, so a
// handler never blocks and a full pipe simply means "already woken".
#include "platform/signal_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {
// Written by signal handlers, so it must exist before any handler runs.
int wake_pipe[2] = {-1, -1};

void CreatePipe() {
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
}
}  // namespace

int SignalWakeReadFd() {
  CreatePipe();
  return wake_pipe[0];
}

void WakeFromSignalHandler() {
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void DrainSignalWake() {
  if (wake_pipe[0] < 0) return;
  char buffer[64];
  while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform
