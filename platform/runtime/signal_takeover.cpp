// The one place that installs the program's signal handlers and gives the
// dispositions found back.
#include "platform/runtime/signal_takeover.h"

namespace platform {

TakenSignal TakeSignal(int signal_number, void (*handler)(int), int flags) {
  TakenSignal signal;
  signal.signal_number = signal_number;
  sigaction(signal_number, nullptr, &signal.found);
  if (signal.found.sa_handler == SIG_IGN) return signal;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  signal.taken = sigaction(signal_number, &action, nullptr) == 0;
  return signal;
}

void GiveSignalBack(TakenSignal& signal) {
  if (!signal.taken) return;
  sigaction(signal.signal_number, &signal.found, nullptr);
  signal.taken = false;
}

}  // namespace platform
