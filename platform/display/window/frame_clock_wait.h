// The one wait loop of the displays that sleep on a compositor's or window
// system's connection: the frame clock says when to draw, to return or to
// sleep, and the screen draws, takes input, asks for frames and sleeps.
#pragma once

#include <cstdint>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/shown_state.h"
#include "platform/display/window/connection_sleep.h"

namespace platform {

// What the wait loop asks of the screen it paces.
class FrameClockScreen {
 public:
  using Wake = ConnectionSleep::Wake;

  virtual ~FrameClockScreen() = default;
  // The end the screen asks for (termination signal, closed window or output, lost connection, the user back), or
  // none.
  virtual EndRequest PendingEnd() = 0;
  // Tells `frame_clock` of the frame the screen sent since the last call, if one came.
  virtual void NoteScreenFrame(FrameClock& frame_clock) = 0;
  // True when the screen does not show `video` as it looks at `clock_ns` of the program's clock.
  virtual bool ChangePending(const VideoState& video, int64_t clock_ns) = 0;
  // The first moment after `clock_ns` at which `video` looks different by itself (a blink phase), or -1.
  virtual int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const = 0;
  // Brings the screen up to `video`; may read input off the connection as a side effect.
  virtual void Present(const VideoState& video) = 0;
  // Takes everything that came so far: keys into `keys`, exposes, resizes, the user's return.
  virtual void CollectInput(KeyQueue& keys) = 0;
  // Asks the screen for its next frame, when it sends frames.
  virtual void AskForFrame() = 0;
  // Sleeps until `wake_ns` of the wall clock (negative: no limit), new input on the connection, a frame or a signal.
  virtual Wake Sleep(int64_t wake_ns) = 0;
};

// Waits on `screen` until `deadline_ns` of the program's clock (negative: no limit), or with `until_key` also until
// `keys` is not empty; returns early after a signal or when the screen asks to end. `shown` is what the screen
// showed last, `frame_clock` its pacing.
EndRequest WaitOnFrameClock(FrameClockScreen& screen, FrameClock& frame_clock, ShownState& shown,
                            const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);

}  // namespace platform
