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

int64_t FrameClock::FrameAtNs(int64_t shown_ns) const {
  if (screen_frames_) {
    // A screen asked for no frame for a period is idle: its next refresh shows what is drawn now.
    const bool idle =
        frame_asked_ns_ < 0 && shown_ns >= std::max(screen_frame_ns_, last_drawn_frame_ns_) + frame_period_ns_;
    return idle ? shown_ns : screen_frame_ns_;
  }
  return FloorDivide(shown_ns + frame_period_ns_ / 2, frame_period_ns_) * frame_period_ns_;
}

int64_t FrameClock::HorizonOf(int64_t frame_ns) const {
  // A screen's frame is noted when it came, a little after its moment: half a period more absorbs one that came late.
  return frame_ns + frame_period_ns_ + (screen_frames_ ? frame_period_ns_ / 2 : 0);
}

int64_t FrameClock::FrameAtOrAfterNs(int64_t wall_ns) const {
  return -FloorDivide(-wall_ns, frame_period_ns_) * frame_period_ns_;
}

int64_t FrameClock::ProgramNowNs(int64_t wall_ns) {
  int64_t shown_ns = wall_ns - held_ns_;
  // A screen that sends no frames holds the show: its clock stops a few frames after the last one.
  if (screen_frames_ && frame_asked_ns_ >= 0) shown_ns = std::min(shown_ns, HoldFromNs());
  clock_ns_ = std::max(clock_ns_, shown_ns);
  return clock_ns_;
}

void FrameClock::FollowScreenFrames(int64_t wall_ns) {
  screen_frames_ = true;
  screen_frame_ns_ = wall_ns - held_ns_;
}

void FrameClock::FollowGrid() {
  screen_frames_ = false;
  frame_asked_ns_ = -1;
}

int64_t FrameClock::EndFrameAsked(int64_t wall_ns) {
  int64_t shown_ns = wall_ns - held_ns_;
  if (frame_asked_ns_ >= 0 && shown_ns - frame_asked_ns_ > kHoldFrames * frame_period_ns_) {
    // The show stood still since it asked for a frame: it goes on from there.
    const int64_t resumed_ns = std::max(frame_asked_ns_ + frame_period_ns_, clock_ns_);
    held_ns_ += shown_ns - resumed_ns;
    shown_ns = resumed_ns;
  }
  frame_asked_ns_ = -1;
  return shown_ns;
}

void FrameClock::FrameCame(int64_t wall_ns) { screen_frame_ns_ = std::max(screen_frame_ns_, EndFrameAsked(wall_ns)); }

void FrameClock::KeyCame(int64_t wall_ns) {
  if (screen_frames_) FrameCame(wall_ns);
}

FrameStep FrameClock::Next(const FrameMoment& moment) {
  ProgramNowNs(moment.wall_ns);
  const int64_t wall_ns = moment.wall_ns - held_ns_;  // shown: on the program's side of a hold
  // Whatever else wakes a wait while the screen holds the show (its outputs' power coming back before their first
  // frame), the show goes no further than where the hold began: only a frame or a key moves it on.
  if (screen_frames_ && frame_asked_ns_ >= 0 && wall_ns > HoldFromNs()) {
    if (moment.deadline_ns >= 0 && moment.deadline_ns <= HoldFromNs()) {
      clock_ns_ = std::max(clock_ns_, moment.deadline_ns);
      return FrameStep{FrameStep::Kind::kReturn, FrameStep::kNoWake, false};
    }
    return FrameStep{FrameStep::Kind::kSleep, FrameStep::kNoWake, true};
  }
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
  const bool covered = !until_key && moment.deadline_ns <= std::max(HorizonOf(frame_ns), wall_ns);
  // Once a frame: a change drawn now that the wait cannot end at once holds everything up to the next frame.
  const bool frame_wanted = moment.change_pending && frame_ns > last_drawn_frame_ns_ && (overdue || (!covered && fits));
  if (frame_wanted) {
    if (moment.output_ready) return FrameStep{FrameStep::Kind::kDraw, FrameStep::kNoWake, false};
    // The screen has not taken the last frame yet: this one is skipped, a later one shows the change; the screen's
    // readiness, not the clock, wakes the wait.
    if (drop_counted_frame_ns_ != frame_ns) ++dropped_frames_;
    drop_counted_frame_ns_ = frame_ns;
  }
  // A blink or cursor phase that the next frame stands for is drawn now, the program's clock moved on to it: a wake a
  // little early for it needs no second one.
  if (!moment.change_pending && !covered && moment.next_text_change_ns >= 0 &&
      moment.next_text_change_ns <= HorizonOf(frame_ns) && frame_ns > last_drawn_frame_ns_) {
    clock_ns_ = std::max(clock_ns_, moment.next_text_change_ns);
    return FrameStep{FrameStep::Kind::kDraw, FrameStep::kNoWake, false};
  }
  if (covered) {
    clock_ns_ = std::max(clock_ns_, moment.deadline_ns);
    return FrameStep{FrameStep::Kind::kReturn, FrameStep::kNoWake, false};
  }
  // A screen that sends frames is asked for one when the deadline is near or a change waits for it.
  const bool next_frame_wanted = (!until_key && moment.deadline_ns <= wall_ns + kNearFrames * frame_period_ns_) ||
                                 (moment.change_pending && moment.output_ready && frame_ns <= last_drawn_frame_ns_);
  if (screen_frames_ && next_frame_wanted && frame_asked_ns_ < 0) frame_asked_ns_ = wall_ns;
  const int64_t wake_ns = WakeNs(moment, wall_ns, frame_ns);
  return FrameStep{FrameStep::Kind::kSleep, wake_ns == FrameStep::kNoWake ? wake_ns : wake_ns + held_ns_,
                   next_frame_wanted};
}

int64_t FrameClock::WakeNs(const FrameMoment& moment, int64_t shown_ns, int64_t frame_ns) const {
  int64_t wake_ns = FrameStep::kNoWake;
  const auto wake_by = [&wake_ns](int64_t moment_ns) {
    wake_ns = wake_ns == FrameStep::kNoWake ? moment_ns : std::min(wake_ns, moment_ns);
  };
  // The first frame whose horizon reaches the deadline: the wait ends there. A screen's frames wake it themselves once
  // the deadline is near; until then it sleeps.
  if (moment.deadline_ns >= 0 && !screen_frames_) wake_by(FrameAtOrAfterNs(moment.deadline_ns - frame_period_ns_));
  if (moment.deadline_ns > shown_ns + kNearFrames * frame_period_ns_ && screen_frames_) {
    wake_by(moment.deadline_ns - kNearFrames * frame_period_ns_);
  }
  if (moment.change_pending) {
    if (!moment.output_ready) return wake_ns;
    if (frame_ns > last_drawn_frame_ns_) {
      // It does not fit before the deadline: it waits for a later wait, or draws once overdue.
      wake_by(change_seen_ns_ + frame_period_ns_ + 1);
    } else if (!screen_frames_) {
      wake_by(frame_ns + frame_period_ns_);
    }
  } else if (moment.next_text_change_ns >= 0) {
    // The program's clock reaches the change when the wall clock, less any hold, does: it is never behind it.
    wake_by(std::max(moment.next_text_change_ns, shown_ns));
  }
  return wake_ns;
}

void FrameClock::FrameDrawn(int64_t started_ns, int64_t finished_ns) {
  last_drawn_frame_ns_ = FrameAtNs(started_ns - held_ns_);
  last_frame_cost_ns_ = finished_ns - started_ns;
  change_waiting_ = false;
}

void FrameClock::Restart(int64_t wall_ns) {
  // The frame asked of the old screen will not come, and the new one may send none before its first frame shows it.
  EndFrameAsked(wall_ns);
  last_drawn_frame_ns_ = INT64_MIN;
  change_waiting_ = false;
}

}  // namespace platform
