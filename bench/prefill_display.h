// A display in front of another that runs the show's first steps at full
// speed on a virtual clock without showing them, so a benchmark can measure
// the picture as it looks after hours of lights, then hands over in real time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/display/forwarding_display.h"

namespace bench {

class PrefillDisplay : public platform::ForwardingDisplay {
 public:
  // Skips showing and waiting for the first `prefill_steps` show steps (one key poll a step), then calls
  // `on_handover` once and passes everything on to `inner`.
  PrefillDisplay(std::unique_ptr<platform::Display> inner, uint64_t prefill_steps, std::function<void()> on_handover)
      : ForwardingDisplay(std::move(inner)), steps_left_(prefill_steps), on_handover_(std::move(on_handover)) {}

  // The inner clock plus the time skipped so far, so the show's clock never jumps at the handover.
  int64_t NowNs() override { return Inner().NowNs() + skipped_ns_; }

  // While prefilling, jumps the clock to the deadline at once; afterwards the inner display's wait.
  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    if (Prefilling(video)) {
      const int64_t now_ns = NowNs();
      if (deadline_ns > now_ns) skipped_ns_ += deadline_ns - now_ns;
      return {};
    }
    return Inner().WaitUntil(video, deadline_ns - skipped_ns_, keys);
  }

  // Counts a prefill step and delivers no keys while prefilling; afterwards the inner display's poll.
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    if (Prefilling(video)) {
      if (--steps_left_ == 0 && on_handover_) on_handover_();
      return {};
    }
    return Inner().PollKeys(video, keys);
  }

 private:
  // Only the light show is prefilled, never the text pages around it.
  bool Prefilling(const platform::VideoState& video) const {
    return steps_left_ > 0 && video.mode == platform::ScreenMode::kGraphics;
  }

  uint64_t steps_left_;
  std::function<void()> on_handover_;
  int64_t skipped_ns_ = 0;
};

}  // namespace bench
