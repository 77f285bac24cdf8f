// A watcher of the calls into the graphics driver interface, for tests that
// check how often the show makes them; the program runs without one.
#pragma once

namespace platform {

enum class GraphicsCall { kInstallDriver, kRegisterDriver, kOpenGraphics };

class GraphicsCallObserver {
 public:
  virtual ~GraphicsCallObserver() = default;

  // Told of each call as it begins, whatever its outcome.
  virtual void Called(GraphicsCall call) = 0;
};

}  // namespace platform
