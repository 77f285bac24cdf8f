// A sleep on the window system's connection: ppoll() on its descriptor and
// the signal wake pipe against an absolute deadline, inside the read that
// libwayland asks of a client polling the descriptor itself; without a
// descriptor, SDL's own wait in slices.
#include "platform/display/window/connection_sleep.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/descriptor_wait.h"
#include "platform/display/real_clock.h"
#include "platform/display/window/connection_lost.h"
#include "platform/display/window/wayland/wayland_connection.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// Without a descriptor to wait on, SDL's waits are cut into slices so signals are noticed; the same slices while a
// key is held under Wayland, whose key repeat SDL makes only while it is pumped.
constexpr int kLongestSdlWaitMs = 10;

bool SignalWakePending() {
  pollfd wake{SignalWakeReadFd(), POLLIN, 0};
  return poll(&wake, 1, 0) > 0;
}

}  // namespace

SleepWake ConnectionSleep::Sleep(int64_t wake_ns, WaylandConnection* wayland, bool key_held, bool& input_may_wait) {
  if (connection_fd_ < 0) {
    const int64_t remaining_ns = wake_ns < 0 ? int64_t{kLongestSdlWaitMs} * 1'000'000 : wake_ns - MonotonicNowNs();
    const int timeout_ms = static_cast<int>(std::min<int64_t>(remaining_ns / 1'000'000, kLongestSdlWaitMs));
    if (timeout_ms > 0) {
      SDL_WaitEventTimeout(nullptr, timeout_ms);
    } else if (wake_ns >= 0) {
      SleepUntilNs(wake_ns);
    }
    if (SignalWakePending()) {
      DrainSignalWake();
      return SleepWake::kSignal;
    }
    return wake_ns >= 0 && MonotonicNowNs() >= wake_ns ? SleepWake::kDeadline : SleepWake::kActivity;
  }
  // SDL may have read events off the connection after the last collect (a round trip of its own): poll() on the
  // descriptor would not see them, so a key would wait for the deadline.
  if (input_may_wait) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return SleepWake::kActivity;
  }
  if (wayland != nullptr && !wayland->PrepareRead()) {
    input_may_wait = true;
    return SleepWake::kActivity;
  }
  int64_t sleep_until_ns = wake_ns;
  if (wayland != nullptr && key_held) {
    const int64_t repeat_check_ns = MonotonicNowNs() + int64_t{kLongestSdlWaitMs} * 1'000'000;
    sleep_until_ns = sleep_until_ns < 0 ? repeat_check_ns : std::min(sleep_until_ns, repeat_check_ns);
  }
  const DescriptorWake wake = WaitForDescriptorOrSignal(connection_fd_, POLLIN, sleep_until_ns);
  if (wayland != nullptr) wayland->FinishRead(wake.ready > 0 && (wake.revents & POLLIN) != 0);
  if (wake.ready < 0) {
    input_may_wait = true;
    return wake.poll_errno == EINTR ? SleepWake::kSignal : SleepWake::kActivity;
  }
  if (wake.signalled) return SleepWake::kSignal;
  if (wake.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    ReportConnectionLost();
    return SleepWake::kActivity;
  }
  if (wake.ready == 0 && wake_ns >= 0 && MonotonicNowNs() >= wake_ns) return SleepWake::kDeadline;
  // Input came, or a held key's repeat is due: SDL makes it when pumped.
  input_may_wait = true;
  return SleepWake::kActivity;
}

bool ConnectionSleep::SleepOnSignalsAlone(int64_t until_ns) {
  const int64_t now_ns = MonotonicNowNs();
  if (until_ns <= now_ns) return false;
  pollfd wake{SignalWakeReadFd(), POLLIN, 0};
  const timespec timeout = TimespecFromNs(until_ns - now_ns);
  if (ppoll(&wake, 1, &timeout, nullptr) <= 0) return false;
  DrainSignalWake();
  return true;
}

}  // namespace platform
