// Non-blocking writes with a queue for what the terminal could not take yet.
#include "platform/display/terminal/output_queue.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/display/real_clock.h"

namespace platform {

bool OutputQueue::Flush() {
  while (written_ < pending_.size()) {
    const ssize_t result = write(tty_fd_, pending_.data() + written_, pending_.size() - written_);
    if (result > 0) {
      written_ += static_cast<size_t>(result);
      bytes_written_ += static_cast<uint64_t>(result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // EIO after a hang-up, or anything else: nobody will read these bytes.
    pending_.clear();
    written_ = 0;
    return false;
  }
  pending_.clear();
  written_ = 0;
  return true;
}

bool OutputQueue::Drain(int limit_ms) {
  const int64_t deadline_ns = MonotonicNowNs() + int64_t{limit_ms} * 1'000'000;
  for (;;) {
    if (!Flush()) return false;
    if (Empty()) return true;
    const int64_t left_ns = deadline_ns - MonotonicNowNs();
    if (left_ns <= 0) return false;
    pollfd writable{tty_fd_, POLLOUT, 0};
    const int wait_ms = static_cast<int>(left_ns / 1'000'000) + 1;
    if (poll(&writable, 1, wait_ms) < 0 && errno != EINTR) return false;
    if (writable.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  }
}

}  // namespace platform
