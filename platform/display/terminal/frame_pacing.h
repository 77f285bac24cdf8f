// When the terminal display draws a frame and when a wait wakes for the next
// one: a rule over the clock value, the wait's deadline and what the display
// knows, with no clock of its own, so that it runs on a virtual clock in tests.
#pragma once

#include <cstdint>

namespace platform {

// What a wait knows when it considers a frame.
struct FrameMoment {
  int64_t now_ns = 0;
  int64_t deadline_ns = -1;     // the end of the wait; negative while the wait lasts until a key
  bool screen_changed = false;  // the screen to show differs from the last frame drawn
  bool output_taken = true;     // the terminal has taken every byte of the frames before
};

struct FrameDecision {
  static constexpr int64_t kNoWakeNs = INT64_MAX;
  bool draw = false;            // draw a frame now
  int64_t wake_ns = kNoWakeNs;  // without a frame now: when to look again for one; kNoWakeNs when no time will help
};

// At most one frame a frame period. A wait whose deadline has passed draws only an overdue change: one shown on no
// frame for longer than a frame period since a wait first saw it. A wait with time left draws a due frame only when
// twice the cost of the last frame fits before the deadline, so that pauses keep their length; an overdue one it draws
// anyway, so that a slow machine still sees the show move. A frame due while the terminal still takes the last one is
// dropped.
class FramePacing {
 public:
  // A frame is reckoned to cost this many times the last one: the margin for a frame dearer than the last.
  static constexpr int64_t kCostMargin = 2;

  explicit FramePacing(int64_t frame_period_ns) : frame_period_ns_(frame_period_ns) {}

  // Says whether to draw a frame at `moment`, and if not when to look again; counts a frame it drops.
  FrameDecision Decide(const FrameMoment& moment);
  // Records a frame whose work began at `started_ns` and ended at `finished_ns`.
  void FrameDrawn(int64_t started_ns, int64_t finished_ns);
  // Forgets the frames drawn so far, for a new screen: its first frame is due at once. Keeps the cost estimate.
  void Restart();

  // What the next frame is reckoned to cost, in nanoseconds.
  int64_t EstimatedFrameCostNs() const { return kCostMargin * last_frame_cost_ns_; }
  // True when, at `now_ns`, a change has been shown on no frame for longer than one frame period.
  bool Overdue(int64_t now_ns) const { return change_waiting_ && now_ns - change_seen_ns_ > frame_period_ns_; }
  // Frames that were due while the terminal was still taking the one before, once each until a frame is drawn.
  uint64_t DroppedFrames() const { return dropped_frames_; }
  int64_t FramePeriodNs() const { return frame_period_ns_; }

 private:
  int64_t frame_period_ns_;
  int64_t next_frame_ns_ = 0;  // no frame before this time
  int64_t last_frame_cost_ns_ = 0;
  bool change_waiting_ = false;
  int64_t change_seen_ns_ = 0;  // when a wait first saw the change that no frame shows yet
  bool drop_counted_ = false;
  uint64_t dropped_frames_ = 0;
};

}  // namespace platform
