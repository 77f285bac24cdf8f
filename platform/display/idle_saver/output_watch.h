// The outputs of the Wayland desktop as they come and go, for a program that
// starts a saver on each: a connection of its own that makes no surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct wl_display;

namespace platform {

class DesktopGlobals;

class OutputWatch {
 public:
  // Connects to the desktop WAYLAND_DISPLAY names and waits (at most `timeout_ms`) for its outputs' descriptions;
  // nullptr when no compositor answers.
  static std::unique_ptr<OutputWatch> Connect(int timeout_ms);
  ~OutputWatch();
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

  // The descriptor to poll for readability, after PrepareRead.
  int Descriptor() const;
  // Sends what is queued and readies a read; false when events wait already (then call Finish(false) at once).
  bool PrepareRead();
  // Reads what came when `readable` and handles it; after a PrepareRead that returned true, or at once otherwise.
  void FinishRead(bool prepared, bool readable);
  // The names of the outputs described for the first time since the last call.
  std::vector<std::string> TakeOutputsDescribed();
  // The names of the outputs that went away since the last call.
  std::vector<std::string> TakeOutputsGone();
  // How many outputs the desktop has now.
  size_t OutputCount() const;
  // True once the connection failed: the compositor went away.
  bool Broken() const;

 private:
  OutputWatch(wl_display* display, std::unique_ptr<DesktopGlobals> globals);

  wl_display* display_;
  std::unique_ptr<DesktopGlobals> globals_;
};

}  // namespace platform
