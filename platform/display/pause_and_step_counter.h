// The show's progress as a benchmark or a page reads it: its steps (one look
// at the keyboard each) and its pauses (one new deadline each), with the
// pause time they asked for.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

class PauseAndStepCounter {
 public:
  // Notes a wait until `deadline_ns` asked for at `now_ns`; a deadline the last wait had is the same pause, resumed.
  void NoteWait(int64_t deadline_ns, int64_t now_ns) {
    if (deadline_ns == last_deadline_ns_) return;
    last_deadline_ns_ = deadline_ns;
    ++pauses_;
    const int64_t asked_ns = std::max<int64_t>(deadline_ns - now_ns, 0);
    requested_pause_ns_ += asked_ns;
    requested_pause_ms_ += (asked_ns + 999'999) / 1'000'000;
  }
  // Notes one step of the show.
  void NoteStep() { ++steps_; }

  uint64_t Steps() const { return steps_; }
  uint64_t Pauses() const { return pauses_; }
  // The pause time asked for, in nanoseconds.
  int64_t RequestedPauseNs() const { return requested_pause_ns_; }
  // The pause time asked for, each pause in whole milliseconds rounded up, as the program's own pause takes them.
  int64_t RequestedPauseMs() const { return requested_pause_ms_; }

 private:
  int64_t last_deadline_ns_ = -1;
  uint64_t steps_ = 0;
  uint64_t pauses_ = 0;
  int64_t requested_pause_ns_ = 0;
  int64_t requested_pause_ms_ = 0;
};

}  // namespace platform
