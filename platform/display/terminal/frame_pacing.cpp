// The terminal's frame pacing: at most one frame a frame period, never one that would lengthen a pause, except
// for a change that has waited too long.
#include "platform/display/terminal/frame_pacing.h"

#include <algorithm>

namespace platform {

FrameDecision FramePacing::Decide(const FrameMoment& moment) {
  if (!moment.screen_changed) {
    change_waiting_ = false;
    return {};
  }
  if (!change_waiting_) {
    change_waiting_ = true;
    change_seen_ns_ = moment.now_ns;
  }
  const bool until_key = moment.deadline_ns < 0;
  const bool deadline_passed = !until_key && moment.now_ns >= moment.deadline_ns;
  const bool due = moment.now_ns >= next_frame_ns_;
  const bool fits = until_key || moment.deadline_ns - moment.now_ns >= EstimatedFrameCostNs();
  if (due && (Overdue(moment.now_ns) || (!deadline_passed && fits))) {
    if (moment.output_taken) return FrameDecision{true, FrameDecision::kNoWakeNs};
    // The terminal has not taken the last frame yet: this one is skipped, a later one shows the screen; the
    // terminal's readiness, not the clock, wakes the wait.
    if (!drop_counted_) ++dropped_frames_;
    drop_counted_ = true;
    return {};
  }
  if (deadline_passed || !moment.output_taken) return {};
  // The next frame when it will find room before the deadline; otherwise the moment the change is overdue.
  if (!due && (until_key || moment.deadline_ns - next_frame_ns_ >= EstimatedFrameCostNs())) {
    return FrameDecision{false, next_frame_ns_};
  }
  return FrameDecision{false, std::max(change_seen_ns_ + frame_period_ns_ + 1, next_frame_ns_)};
}

void FramePacing::FrameDrawn(int64_t started_ns, int64_t finished_ns) {
  last_frame_cost_ns_ = finished_ns - started_ns;
  next_frame_ns_ = started_ns + frame_period_ns_;
  change_waiting_ = false;
  drop_counted_ = false;
}

void FramePacing::Restart() {
  next_frame_ns_ = 0;
  change_waiting_ = false;
}

}  // namespace platform
