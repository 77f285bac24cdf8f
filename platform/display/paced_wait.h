// The one wait loop of a display that draws frames: it checks the deadline
// first, brings the screen up to date at most once a frame period and only
// with work that fits before the deadline, then sleeps until the deadline, a
// key or a signal. The display supplies the screen and the sleeping.
#pragma once

#include <cstdint>

#include "platform/display/display.h"

namespace platform {

// What a display offers the paced wait; desktop and terminal types stay behind it.
class PacedScreen {
 public:
  enum class Wake { kDeadline, kActivity, kSignal };

  virtual ~PacedScreen() = default;

  // Monotonic time in nanoseconds.
  virtual int64_t NowNs() = 0;
  // The end the display asks for (termination signal, closed window, lost connection), or none.
  virtual EndRequest PendingEnd() = 0;
  // Takes everything the desktop or terminal sent so far (keys into `keys`, exposes, resizes) without waiting.
  virtual void CollectInput(KeyQueue& keys) = 0;
  // True when the screen does not show `video` as it looks at `now_ns`.
  virtual bool ChangePending(const VideoState& video, int64_t now_ns) = 0;
  // The first moment after `now_ns` at which `video` looks different by itself (a blink phase), or -1.
  virtual int64_t NextChangeByItselfNs(const VideoState& video, int64_t now_ns) = 0;
  // Brings the screen up to `video`; may read input off the connection as a side effect.
  virtual void Present(const VideoState& video) = 0;
  // Sleeps until `wake_ns` (negative: no limit), new input on the connection, or a signal.
  virtual Wake Sleep(int64_t wake_ns) = 0;
};

class PacedWait {
 public:
  static constexpr int64_t kNoDeadline = -1;

  // Paces presents at most one every `frame_period_ns`.
  explicit PacedWait(int64_t frame_period_ns) : frame_period_ns_(frame_period_ns) {}

  // Waits on `screen` until `deadline_ns` (kNoDeadline: no limit), or with `until_key` also until `keys` is not
  // empty; returns early after a signal or when the display asks to end.
  EndRequest Wait(PacedScreen& screen, const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);

  int64_t FramePeriodNs() const { return frame_period_ns_; }
  // What the next present is expected to cost: the dearest recent one.
  int64_t PresentCostEstimateNs() const { return present_cost_estimate_ns_; }

 private:
  // Notes whether the screen lags behind `video`, and since when.
  void NoteChange(PacedScreen& screen, const VideoState& video, int64_t now_ns);
  // A change waits, its frame has come and its work fits before the deadline.
  bool PresentDue(int64_t now_ns, int64_t deadline_ns) const;
  // A change has gone unshown for longer than a frame period.
  bool Overdue(int64_t now_ns) const;
  void Present(PacedScreen& screen, const VideoState& video, int64_t now_ns);
  // When the sleep must end to present the next frame, to show a change by itself, or for the deadline.
  int64_t WakeNs(PacedScreen& screen, const VideoState& video, int64_t now_ns, int64_t deadline_ns) const;

  int64_t frame_period_ns_;
  int64_t next_frame_ns_ = 0;
  int64_t present_cost_estimate_ns_ = 0;
  int64_t change_pending_since_ns_ = -1;  // -1: the screen shows the video state
};

}  // namespace platform
