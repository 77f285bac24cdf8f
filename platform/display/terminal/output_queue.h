// Bytes on their way to the terminal. Writes never block: what the terminal
// does not take now waits here for the next chance, so the show never waits
// on a slow terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class OutputQueue {
 public:
  // Writes go to `tty_fd`, which must be non-blocking.
  explicit OutputQueue(int tty_fd) : tty_fd_(tty_fd) {}

  // Queues `bytes` after everything queued before.
  void Append(std::string_view bytes) { pending_.append(bytes); }
  // Writes as much as the terminal takes without waiting; returns false when the terminal is gone.
  bool Flush();
  // True when everything queued has been written.
  bool Empty() const { return written_ == pending_.size(); }
  // Keeps writing until everything is out, the terminal is gone, or `limit_ms` passed; true when everything is out.
  bool Drain(int limit_ms);
  // Bytes handed to the terminal since the start.
  uint64_t BytesWritten() const { return bytes_written_; }

 private:
  int tty_fd_;
  std::string pending_;
  size_t written_ = 0;
  uint64_t bytes_written_ = 0;
};

}  // namespace platform
