// The in-memory display: virtual time, scripted keys, and read-back.
#include "platform/display/memory/memory_display.h"

#include <csignal>

#include "platform/display/real_clock.h"

namespace platform {

// Plays a key script against a virtual clock that moves only when the program waits, or against
// the monotonic clock counted from construction. Waits and polls all type through TypeDueKeys,
// which takes the script strictly in order, so a key held back also holds back those behind it.
// PollKeys alone raises the poll count that a key may wait for. Pauses, screens and graphics opens
// are recorded on the way, and Shutdown keeps the final state.
MemoryDisplay::MemoryDisplay(std::vector<ScriptedKey> script, MemoryDisplayOptions options)
    : script_(std::move(script)), options_(options) {
  if (options_.real_clock) {
    UseFineTimerSlack();
    clock_origin_ns_ = MonotonicNowNs();
  }
}

int64_t MemoryDisplay::NowNs() {
  return options_.real_clock ? frame_clock_.ProgramNowNs(WallNowNs()) : virtual_now_ns_;
}

int64_t MemoryDisplay::WallNowNs() { return MonotonicNowNs() - clock_origin_ns_; }

void MemoryDisplay::CollectInput(KeyQueue& keys) {
  // Nothing after an interrupt, so that the key 3 it stands for queues before any key scripted after it.
  if (!interrupted_ && TypeDueKeys(*waiting_video_, NowNs(), keys)) interrupted_ = true;
}

SleepWake MemoryDisplay::Sleep(int64_t wake_ns, bool /*for_key*/) {
  if (interrupted_) return SleepWake::kSignal;
  // A scripted key is due on the program's clock, which is never behind the wall clock: waking at its moment of the
  // wall clock is in time for it.
  int64_t until_ns = wake_ns;
  if (next_key_ < script_.size() && script_[next_key_].not_before_poll <= poll_count_) {
    const int64_t key_ns = script_[next_key_].not_before_ns;
    if (until_ns < 0 || key_ns < until_ns) {
      SleepUntilNs(clock_origin_ns_ + key_ns);
      return SleepWake::kActivity;
    }
  }
  if (until_ns >= 0) SleepUntilNs(clock_origin_ns_ + until_ns);
  return SleepWake::kDeadline;
}

bool MemoryDisplay::NextKeyDue(int64_t at_ns) const {
  if (next_key_ >= script_.size()) return false;
  const ScriptedKey& next = script_[next_key_];
  return next.not_before_ns <= at_ns && next.not_before_poll <= poll_count_;
}

bool MemoryDisplay::TypeDueKeys(const VideoState& video, int64_t at_ns, KeyQueue& keys) {
  while (NextKeyDue(at_ns)) {
    // The index moves on before the signal is raised, so the next call does not raise it again.
    const ScriptedKey& next = script_[next_key_++];
    if (next.snapshot_before) snapshots_.push_back(video);
    if (next.interrupt_signal) {
      raise(SIGINT);
      return true;
    }
    keys.push_back(next.key);
  }
  return false;
}

EndRequest MemoryDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  // This display draws nothing, so of the wait rule only the keys remain: those due by the deadline, or by now
  // when it has passed (the clock never goes back, and a passed deadline is not slept for).
  const int64_t now_ns = NowNs();
  if (deadline_ns != last_deadline_ns_) {
    last_deadline_ns_ = deadline_ns;
    const int64_t length_ns = deadline_ns - now_ns;
    requested_pause_total_ns_ += length_ns;
    ++pause_count_;
    if (pause_lengths_ns_.size() < options_.pause_log_limit) pause_lengths_ns_.push_back(length_ns);
  }
  if (options_.real_clock) {
    // Keys due during the pause are typed at their time, so they queue in order.
    waiting_video_ = &video;
    interrupted_ = false;
    WaitOnFrameClock(*this, frame_clock_, shown_, video, deadline_ns, false, keys);
    if (interrupted_) return {};
  } else {
    virtual_now_ns_ = deadline_ns > virtual_now_ns_ ? deadline_ns : virtual_now_ns_;
  }
  TypeDueKeys(video, NowNs(), keys);
  return {};
}

EndRequest MemoryDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  TextScreen screen;
  screen.cells = video.text;
  screen.cursor_column = video.cursor_column;
  screen.cursor_row = video.cursor_row;
  key_wait_screens_.push_back(screen);
  // Polls cannot happen during this wait, so a key still short of its poll count would never come.
  if (next_key_ >= script_.size() || script_[next_key_].not_before_poll > poll_count_) {
    return EndRequest{true, kScriptExhaustedExitCode, 0};
  }
  const int64_t due_ns = script_[next_key_].not_before_ns;
  if (due_ns > NowNs()) {
    if (options_.real_clock) {
      SleepUntilNs(clock_origin_ns_ + due_ns);
    } else {
      virtual_now_ns_ = due_ns;
    }
  }
  TypeDueKeys(video, NowNs(), keys);
  return {};
}

EndRequest MemoryDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  // Counted before typing, so a key with not_before_poll 1 is typed by the first poll.
  ++poll_count_;
  latest_poll_ns_ = NowNs();
  if (poll_count_ == 1) first_poll_ns_ = latest_poll_ns_;
  TypeDueKeys(video, latest_poll_ns_, keys);
  return {};
}

GraphicsOffer MemoryDisplay::OpenGraphicsScreen(int width, int height) {
  GraphicsOffer offer = GraphicsOffer::kOffered;
  if (fail_next_open_) {
    // The failure is used up by one open.
    fail_next_open_ = false;
    offer = GraphicsOffer::kUnavailable;
  } else if (only_low_resolution_ && !(width == 320 && height == 200)) {
    offer = GraphicsOffer::kOnlyLowResolution;
  }
  graphics_opens_.push_back(GraphicsOpenRecord{width, height, offer});
  return offer;
}

void MemoryDisplay::CloseGraphicsScreen() {}

void MemoryDisplay::Shutdown(const VideoState& video) {
  shut_down_ = true;
  final_state_ = video;
}

}  // namespace platform
