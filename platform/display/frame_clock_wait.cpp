// The wait loop of every display. Input is collected as the last thing before
// every sleep: a present may read events off a connection into a client-side
// queue, where a sleep on the connection's descriptor cannot see them.
#include "platform/display/frame_clock_wait.h"

namespace platform {
namespace {

// Takes the screen's input; a key tells the frame clock, as it ends a hold of the show.
void CollectInput(FrameClockScreen& screen, FrameClock& frame_clock, KeyQueue& keys) {
  const size_t keys_before = keys.size();
  screen.CollectInput(keys);
  if (keys.size() > keys_before) frame_clock.KeyCame(screen.WallNowNs());
}

}  // namespace

EndRequest WaitOnFrameClock(FrameClockScreen& screen, FrameClock& frame_clock, ShownState& shown,
                            const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys) {
  shown.NoteBackground(video);
  for (;;) {
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    screen.NoteScreenFrame(frame_clock);
    const int64_t wall_ns = screen.WallNowNs();
    const int64_t clock_ns = frame_clock.ProgramNowNs(wall_ns);
    const bool change_pending = screen.ChangePending(video, clock_ns);
    const FrameStep step = frame_clock.Next(FrameMoment{
        wall_ns, deadline_ns, screen.NextChangeByItselfNs(video, clock_ns), change_pending, screen.OutputReady(video)});
    if (step.kind == FrameStep::Kind::kDraw) {
      screen.Present(video);
      frame_clock.FrameDrawn(wall_ns, screen.WallNowNs());
    }
    screen.SendOutput();
    CollectInput(screen, frame_clock, keys);
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    if (step.kind == FrameStep::Kind::kReturn || (until_key && !keys.empty())) {
      screen.WaitEnds();
      return {};
    }
    // An expose or a resize that came with the input asks for a frame before the sleep.
    if (step.kind == FrameStep::Kind::kDraw ||
        (!change_pending && screen.ChangePending(video, frame_clock.ProgramNowNs(screen.WallNowNs())))) {
      continue;
    }
    if (step.frame_wanted) screen.AskForFrame();
    switch (screen.Sleep(step.wake_ns, until_key)) {
      case SleepWake::kDeadline:
        break;
      case SleepWake::kActivity:
        // A key that woke a held show must reach the frame clock before the clock is read: read first, the clock
        // would run on to where the hold stopped it, past the deadline.
        CollectInput(screen, frame_clock, keys);
        break;
      case SleepWake::kSignal:
        // A signal returns at once so that the run time can collect what it queued.
        return screen.PendingEnd();
      case SleepWake::kGone:
        CollectInput(screen, frame_clock, keys);
        return screen.PendingEnd();
    }
  }
}

}  // namespace platform
