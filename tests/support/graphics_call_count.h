// Counts the calls into the graphics driver interface, for tests that check
// how often the show installs and registers the driver and opens graphics.
#pragma once

#include "platform/graphics/graphics_call_observer.h"

namespace testing_support {

struct GraphicsCallCount : platform::GraphicsCallObserver {
  void Called(platform::GraphicsCall call) override {
    switch (call) {
      case platform::GraphicsCall::kInstallDriver:
        ++install_calls;
        break;
      case platform::GraphicsCall::kRegisterDriver:
        ++register_calls;
        break;
      case platform::GraphicsCall::kOpenGraphics:
        ++open_calls;
        break;
    }
  }

  int install_calls = 0;
  int register_calls = 0;
  int open_calls = 0;
};

}  // namespace testing_support
