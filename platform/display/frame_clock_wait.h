// The one wait loop of every display: the frame clock says when to draw, to
// return or to sleep, and the screen tells the time, draws, takes input, asks
// for frames and sleeps. The loop has no clock of its own.
#pragma once

#include <cstdint>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/shown_state.h"

namespace platform {

// What ended a screen's sleep.
enum class SleepWake {
  kDeadline,  // the wake moment came
  kActivity,  // input, a frame or room to write came, or the screen may have some waiting
  kSignal,    // a signal came: the wait returns so that the run time can collect what it queued
  kGone,      // the screen went away (a terminal hung up): the wait takes the input left and returns its end
};

// What the wait loop asks of the screen it paces.
class FrameClockScreen {
 public:
  virtual ~FrameClockScreen() = default;
  // The wall clock the frames follow, in nanoseconds (the monotonic clock, the page's clock, a test's clock).
  virtual int64_t WallNowNs() = 0;
  // The end the screen asks for (a termination signal, its window or output closed or lost, the user back), or none.
  virtual EndRequest PendingEnd() = 0;
  // Tells `frame_clock` of the frame the screen sent since the last call, if one came.
  virtual void NoteScreenFrame(FrameClock& /*frame_clock*/) {}
  // True when the screen does not show `video` as it looks at `clock_ns` of the program's clock.
  virtual bool ChangePending(const VideoState& video, int64_t clock_ns) = 0;
  // The first moment after `clock_ns` at which `video` looks different by itself (a blink phase), or -1.
  virtual int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const = 0;
  // True when the screen can take a frame of `video` now (false while a terminal still takes the last picture).
  virtual bool OutputReady(const VideoState& /*video*/) { return true; }
  // Brings the screen up to `video`; may read input off the connection as a side effect.
  virtual void Present(const VideoState& video) = 0;
  // Hands the screen as much of what was presented as it takes without waiting; called every pass of the loop.
  virtual void SendOutput() {}
  // Takes everything that came so far: keys into `keys`, exposes, resizes, the user's return.
  virtual void CollectInput(KeyQueue& keys) = 0;
  // Asks the screen for its next frame, when it sends frames.
  virtual void AskForFrame() {}
  // Sleeps until `wake_ns` of the wall clock (negative: no limit), input, a frame or a signal; with `for_key`, a key.
  virtual SleepWake Sleep(int64_t wake_ns, bool for_key) = 0;
  // Called as the wait returns to the program without an end.
  virtual void WaitEnds() {}
};

// Waits on `screen` until `deadline_ns` of the program's clock (negative: no limit), or with `until_key` also until
// `keys` is not empty; returns early after a signal or when the screen asks to end. `shown` is what the screen
// showed last, `frame_clock` its pacing.
EndRequest WaitOnFrameClock(FrameClockScreen& screen, FrameClock& frame_clock, ShownState& shown,
                            const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);

}  // namespace platform
