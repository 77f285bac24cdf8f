// The paced wait. Input is collected as the last thing before every sleep:
// a present may read events off the connection into a client-side queue,
// where a sleep on the connection's descriptor cannot see them.
#include "platform/display/paced_wait.h"

#include <algorithm>

namespace platform {

void PacedWait::NoteChange(PacedScreen& screen, const VideoState& video, int64_t now_ns) {
  if (!screen.ChangePending(video, now_ns)) {
    change_pending_since_ns_ = -1;
  } else if (change_pending_since_ns_ < 0) {
    change_pending_since_ns_ = now_ns;
  }
}

bool PacedWait::PresentDue(int64_t now_ns, int64_t deadline_ns) const {
  if (change_pending_since_ns_ < 0 || now_ns < next_frame_ns_) return false;
  return deadline_ns == kNoDeadline || now_ns + present_cost_estimate_ns_ <= deadline_ns;
}

bool PacedWait::Overdue(int64_t now_ns) const {
  return change_pending_since_ns_ >= 0 && now_ns - change_pending_since_ns_ > frame_period_ns_;
}

void PacedWait::Present(PacedScreen& screen, const VideoState& video, int64_t now_ns) {
  screen.Present(video);
  const int64_t cost_ns = screen.NowNs() - now_ns;
  // One cheap present must not hide that the dear ones are still coming: the estimate forgets slowly.
  present_cost_estimate_ns_ = std::max(cost_ns, present_cost_estimate_ns_ - present_cost_estimate_ns_ / 8);
  next_frame_ns_ = now_ns + frame_period_ns_;
  change_pending_since_ns_ = -1;
}

int64_t PacedWait::WakeNs(PacedScreen& screen, const VideoState& video, int64_t now_ns, int64_t deadline_ns) const {
  int64_t wake_ns = deadline_ns;
  const auto wake_by = [&wake_ns](int64_t moment_ns) {
    wake_ns = wake_ns == kNoDeadline ? moment_ns : std::min(wake_ns, moment_ns);
  };
  if (change_pending_since_ns_ >= 0) {
    // A frame that would not fit before the deadline is left to the deadline (when overdue) or a later wait.
    const int64_t frame_ns = std::max(next_frame_ns_, now_ns);
    if (deadline_ns == kNoDeadline || frame_ns + present_cost_estimate_ns_ <= deadline_ns) wake_by(frame_ns);
  } else if (const int64_t change_ns = screen.NextChangeByItselfNs(video, now_ns); change_ns >= 0) {
    wake_by(change_ns);
  }
  return wake_ns;
}

EndRequest PacedWait::Wait(PacedScreen& screen, const VideoState& video, int64_t deadline_ns, bool until_key,
                           KeyQueue& keys) {
  for (;;) {
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    int64_t now_ns = screen.NowNs();
    NoteChange(screen, video, now_ns);
    if (deadline_ns != kNoDeadline && now_ns >= deadline_ns) {
      // Time is up: nothing that would lengthen the pause, but a change must not stay unseen for ever.
      if (Overdue(now_ns)) Present(screen, video, now_ns);
      screen.CollectInput(keys);
      return screen.PendingEnd();
    }
    if (PresentDue(now_ns, deadline_ns)) Present(screen, video, now_ns);
    screen.CollectInput(keys);
    if (EndRequest end = screen.PendingEnd(); end.requested) return end;
    if (until_key && !keys.empty()) return {};
    now_ns = screen.NowNs();
    if (deadline_ns != kNoDeadline && now_ns >= deadline_ns) continue;
    // An expose or a resize asks for a present; it comes before the sleep, and input is collected after it again.
    NoteChange(screen, video, now_ns);
    if (PresentDue(now_ns, deadline_ns)) continue;
    // A signal returns at once so that the run time can collect what it queued.
    if (screen.Sleep(WakeNs(screen, video, now_ns, deadline_ns)) == PacedScreen::Wake::kSignal) {
      return screen.PendingEnd();
    }
  }
}

}  // namespace platform
