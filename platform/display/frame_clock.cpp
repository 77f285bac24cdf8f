// The frame horizon rule. A deadline that the next frame stands for needs no
// sleep: that frame shows the state after it anyway, and the program's clock
// moves on to it at once.
#include "platform/display/frame_clock.h"

#include <algorithm>

namespace platform {
namespace {

int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

int64_t FrameClock::FrameAtNs(int64_t wall_ns) const {
  return FloorDivide(wall_ns + frame_period_ns_ / 2, frame_period_ns_) * frame_period_ns_;
}

int64_t FrameClock::FrameAtOrAfterNs(int64_t wall_ns) const {
  return -FloorDivide(-wall_ns, frame_period_ns_) * frame_period_ns_;
}

int64_t FrameClock::ProgramNowNs(int64_t wall_ns) {
  clock_ns_ = std::max(clock_ns_, wall_ns);
  return clock_ns_;
}

FrameStep FrameClock::Next(const FrameMoment& moment) {
  const int64_t wall_ns = moment.wall_ns;
  ProgramNowNs(wall_ns);
  if (!moment.change_pending) {
    change_waiting_ = false;
  } else if (!change_waiting_) {
    change_waiting_ = true;
    change_seen_ns_ = wall_ns;
  }
  const int64_t frame_ns = FrameAtNs(wall_ns);
  const bool until_key = moment.deadline_ns < 0;
  const bool overdue = change_waiting_ && wall_ns - change_seen_ns_ > frame_period_ns_;
  const bool fits = until_key || moment.deadline_ns - wall_ns >= EstimatedFrameCostNs();
  const bool covered = !until_key && moment.deadline_ns <= frame_ns + frame_period_ns_;
  // Once a frame: a change drawn now that the wait cannot end at once holds everything up to the next frame.
  const bool frame_wanted = moment.change_pending && frame_ns > last_drawn_frame_ns_ && (overdue || (!covered && fits));
  if (frame_wanted) {
    if (moment.output_ready) return FrameStep{FrameStep::Kind::kDraw, FrameStep::kNoWake};
    // The screen has not taken the last frame yet: this one is skipped, a later one shows the change; the screen's
    // readiness, not the clock, wakes the wait.
    if (drop_counted_frame_ns_ != frame_ns) ++dropped_frames_;
    drop_counted_frame_ns_ = frame_ns;
  }
  if (covered) {
    clock_ns_ = std::max(clock_ns_, moment.deadline_ns);
    return FrameStep{FrameStep::Kind::kReturn, FrameStep::kNoWake};
  }
  return FrameStep{FrameStep::Kind::kSleep, WakeNs(moment, frame_ns)};
}

int64_t FrameClock::WakeNs(const FrameMoment& moment, int64_t frame_ns) const {
  int64_t wake_ns = FrameStep::kNoWake;
  const auto wake_by = [&wake_ns](int64_t moment_ns) {
    wake_ns = wake_ns == FrameStep::kNoWake ? moment_ns : std::min(wake_ns, moment_ns);
  };
  // The first frame whose horizon reaches the deadline: the wait ends there.
  if (moment.deadline_ns >= 0) wake_by(FrameAtOrAfterNs(moment.deadline_ns - frame_period_ns_));
  if (moment.change_pending) {
    if (!moment.output_ready) return wake_ns;
    if (frame_ns <= last_drawn_frame_ns_) {
      wake_by(frame_ns + frame_period_ns_);
    } else {
      // It does not fit before the deadline: it waits for a later wait, or draws once overdue.
      wake_by(change_seen_ns_ + frame_period_ns_ + 1);
    }
  } else if (moment.next_text_change_ns >= 0) {
    // The program's clock reaches the change when the wall clock does: it is never behind it.
    wake_by(moment.next_text_change_ns);
  }
  return wake_ns;
}

void FrameClock::FrameDrawn(int64_t started_ns, int64_t finished_ns) {
  last_drawn_frame_ns_ = FrameAtNs(started_ns);
  last_frame_cost_ns_ = finished_ns - started_ns;
  change_waiting_ = false;
}

void FrameClock::Restart() {
  last_drawn_frame_ns_ = INT64_MIN;
  change_waiting_ = false;
}

}  // namespace platform
