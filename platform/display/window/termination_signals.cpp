// Flag-and-wake handlers, async-signal-safe.
#include "platform/display/window/termination_signals.h"

#include <array>
#include <csignal>

#include "platform/signal_wake.h"

namespace platform {
namespace {

constexpr std::array<int, 4> kTerminationSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

volatile sig_atomic_t caught_signal = 0;
// Async-signal-safe restore data: the dispositions found, put back at the end.
std::array<struct sigaction, kTerminationSignals.size()> found_actions{};
bool caught = false;

void RecordSignal(int signal_number) {
  if (caught_signal == 0) caught_signal = signal_number;
  WakeFromSignalHandler();
}

}  // namespace

void CatchTerminationSignals() {
  if (caught) return;
  SignalWakeReadFd();  // the pipe must exist before a handler can write to it
  struct sigaction record {};
  record.sa_handler = RecordSignal;
  sigemptyset(&record.sa_mask);
  for (size_t place = 0; place < kTerminationSignals.size(); ++place) {
    sigaction(kTerminationSignals[place], &record, &found_actions[place]);
  }
  caught = true;
}

void ReleaseTerminationSignals() {
  if (!caught) return;
  for (size_t place = 0; place < kTerminationSignals.size(); ++place) {
    sigaction(kTerminationSignals[place], &found_actions[place], nullptr);
  }
  caught = false;
}

int CaughtTerminationSignal() { return caught_signal; }

}  // namespace platform
