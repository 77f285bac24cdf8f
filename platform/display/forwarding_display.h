// A display in front of another that passes every call on to it, the base of
// the tests' and benchmarks' displays that watch or steer a real one: each
// overrides only the calls it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/display/display.h"

namespace platform {

class ForwardingDisplay : public Display {
 public:
  // Passes every call on to `inner`.
  explicit ForwardingDisplay(std::unique_ptr<Display> inner) : inner_(std::move(inner)) {}

  // The inner display's clock.
  int64_t NowNs() override { return inner_->NowNs(); }
  // The inner display's wait.
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override {
    return inner_->WaitUntil(video, deadline_ns, keys);
  }
  // The inner display's wait for a key.
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override { return inner_->WaitForKey(video, keys); }
  // The inner display's key poll.
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override { return inner_->PollKeys(video, keys); }
  // The inner display's graphics screen.
  GraphicsOffer OpenGraphicsScreen(int width, int height) override { return inner_->OpenGraphicsScreen(width, height); }
  // The inner display's text page.
  void CloseGraphicsScreen() override { inner_->CloseGraphicsScreen(); }
  // The inner display's shutdown.
  void Shutdown(const VideoState& video) override { inner_->Shutdown(video); }
  // The inner display's result of the last text write.
  uint16_t TextWriteResult() override { return inner_->TextWriteResult(); }

 protected:
  Display& Inner() { return *inner_; }

 private:
  std::unique_ptr<Display> inner_;
};

}  // namespace platform
