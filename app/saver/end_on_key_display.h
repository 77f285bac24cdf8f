// A display that ends the program on the first key instead of handing it to
// the show: a screen saver in a terminal, where every key means "stop".
#pragma once

#include <memory>

#include "platform/display/display.h"

class EndOnKeyDisplay : public platform::Display {
 public:
  // Shows everything through `shown`; a key typed there ends the program with exit code 0.
  explicit EndOnKeyDisplay(std::unique_ptr<platform::Display> shown) : shown_(std::move(shown)) {}

  int64_t NowNs() override { return shown_->NowNs(); }
  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override;
  platform::EndRequest WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) override;
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override;
  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override {
    return shown_->OpenGraphicsScreen(width, height);
  }
  void CloseGraphicsScreen() override { shown_->CloseGraphicsScreen(); }
  void Shutdown(const platform::VideoState& video) override { shown_->Shutdown(video); }

 private:
  // The end `request` asks for, else the end for a key when one was typed.
  platform::EndRequest EndOnKey(const platform::EndRequest& request);

  std::unique_ptr<platform::Display> shown_;
  platform::KeyQueue typed_;
};
