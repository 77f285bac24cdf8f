// One handler for the termination signals and the counted interrupts. Each
// signal is taken over while anyone holds it and given back when the last
// holder lets go; the handler touches nothing but lock-free atomics and the
// wake pipe.
#include "platform/runtime/termination_signals.h"

#include <array>
#include <atomic>
#include <csignal>

#include "platform/runtime/signal_takeover.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::atomic<int> caught_signal{0};
std::atomic<bool> counting_interrupts{false};
std::atomic<unsigned> interrupts_counted{0};

void OnTerminationSignal(int signal_number) {
  if (signal_number == SIGINT && counting_interrupts.load()) {
    interrupts_counted.fetch_add(1);
  } else {
    int none = 0;
    caught_signal.compare_exchange_strong(none, signal_number);  // the first signal decides how the program ends
  }
  WakeFromSignalHandler();
}

// A termination signal and how many hold it: catches, and the interrupt counting for SIGINT. Changed only by
// normal code, never by the handler.
struct HeldSignal {
  int signal_number;
  int holders = 0;
  TakenSignal taken{};
};

std::array<HeldSignal, 4> held_signals = {{{SIGTERM}, {SIGHUP}, {SIGQUIT}, {SIGINT}}};
HeldSignal& HeldInterrupt() { return held_signals.back(); }

void Hold(HeldSignal& signal) {
  SignalWakeReadFd();  // the handler's wake-up pipe must exist before it can run
  // SA_RESTART: the displays wait in ppoll, which a signal ends anyway; other calls need not see EINTR.
  if (signal.holders++ == 0) signal.taken = TakeSignal(signal.signal_number, OnTerminationSignal, SA_RESTART);
}

void LetGo(HeldSignal& signal) {
  if (signal.holders > 0 && --signal.holders == 0) GiveSignalBack(signal.taken);
}

}  // namespace

TerminationSignalCatch::TerminationSignalCatch() {
  for (HeldSignal& signal : held_signals) Hold(signal);
}

TerminationSignalCatch::~TerminationSignalCatch() { Release(); }

void TerminationSignalCatch::Release() {
  if (!held_) return;
  held_ = false;
  for (HeldSignal& signal : held_signals) LetGo(signal);
}

int CaughtTerminationSignal() { return caught_signal.load(); }

void StartCountingInterrupts() {
  if (counting_interrupts.exchange(true)) return;
  Hold(HeldInterrupt());
}

void StopCountingInterrupts() {
  if (!counting_interrupts.exchange(false)) return;
  LetGo(HeldInterrupt());
}

unsigned TakeCountedInterrupts() { return interrupts_counted.exchange(0); }

}  // namespace platform
