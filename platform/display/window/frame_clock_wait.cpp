// The wait loop of the window and the output saver. Input is collected as the
// last thing before every sleep: a present may read events off the connection
// into a client-side queue, where a sleep on the connection's descriptor
// cannot see them.
#include "platform/display/window/frame_clock_wait.h"

#include "platform/display/real_clock.h"

namespace platform {

EndRequest WaitOnFrameClock(FrameClockScreen& screen, FrameClock& frame_clock, ShownState& shown,
                            const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys) {
  shown.NoteBackground(video);
  for (;;) {
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    screen.NoteScreenFrame(frame_clock);
    const int64_t wall_ns = MonotonicNowNs();
    const int64_t clock_ns = frame_clock.ProgramNowNs(wall_ns);
    const bool change_pending = screen.ChangePending(video, clock_ns);
    const FrameStep step = frame_clock.Next(
        FrameMoment{wall_ns, deadline_ns, screen.NextChangeByItselfNs(video, clock_ns), change_pending, true});
    if (step.kind == FrameStep::Kind::kDraw) {
      screen.Present(video);
      frame_clock.FrameDrawn(wall_ns, MonotonicNowNs());
    }
    const size_t keys_before = keys.size();
    screen.CollectInput(keys);
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    if (keys.size() > keys_before) frame_clock.KeyCame(MonotonicNowNs());
    if (step.kind == FrameStep::Kind::kReturn || (until_key && !keys.empty())) return {};
    // An expose or a resize that came with the input asks for a frame before the sleep.
    if (step.kind == FrameStep::Kind::kDraw ||
        (!change_pending && screen.ChangePending(video, frame_clock.ProgramNowNs(MonotonicNowNs())))) {
      continue;
    }
    if (step.frame_wanted) screen.AskForFrame();
    // A signal returns at once so that the run time can collect what it queued.
    if (screen.Sleep(step.wake_ns) == FrameClockScreen::Wake::kSignal) return screen.PendingEnd();
  }
}

}  // namespace platform
