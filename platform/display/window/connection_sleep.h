// Sleeping on the window system's connection until a deadline, input on the
// connection, or a signal, as the window display's waits ask.
#pragma once

#include <cstdint>

#include "platform/display/frame_clock_wait.h"

namespace platform {

class WaylandConnection;

class ConnectionSleep {
 public:
  // Sleeps on `connection_fd`, the X or Wayland connection's descriptor, or with -1 in SDL's own wait.
  explicit ConnectionSleep(int connection_fd) : connection_fd_(connection_fd) {}

  // True when SDL waits itself: then only its pump reads the connection.
  bool SdlWaits() const { return connection_fd_ < 0; }
  // Sleeps until `wake_ns` (negative: no limit), input on the connection, or a signal; `wayland` is the Wayland
  // connection (or nullptr), on which a `key_held` cuts the sleep short for SDL to make the key's repeat.
  // `input_may_wait` says input may have been read off the connection already, and is set when some may wait.
  SleepWake Sleep(int64_t wake_ns, WaylandConnection* wayland, bool key_held, bool& input_may_wait);
  // Sleeps until `until_ns` or a signal, whatever comes on the connection meanwhile; true when a signal came, its
  // wake taken.
  bool SleepOnSignalsAlone(int64_t until_ns);

 private:
  int connection_fd_;
};

}  // namespace platform
