// The show's progress as the page reads it (window.dazzle.counters) and its
// hold at a step (?hold-at-step=N), kept in front of the browser display
// instead of inside it: a step is one look at the keyboard during the show.
#pragma once

#include <memory>

#include "platform/display/browser/browser_display.h"
#include "platform/display/forwarding_display.h"
#include "platform/display/pause_and_step_counter.h"

namespace platform {

class PageProgressDisplay : public ForwardingDisplay {
 public:
  // Counts on the way to `browser`, which it takes over.
  explicit PageProgressDisplay(std::unique_ptr<BrowserDisplay> browser)
      : ForwardingDisplay(std::move(browser)), browser_(static_cast<BrowserDisplay&>(Inner())) {}

  // Counts a new deadline as a pause, then waits on the browser display.
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  // During the show: counts a step, tells the page and stands still while the page holds at it; then polls.
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;

 private:
  BrowserDisplay& browser_;  // owned by the forwarding base
  PauseAndStepCounter counter_;
};

}  // namespace platform
