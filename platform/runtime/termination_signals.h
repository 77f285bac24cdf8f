// The termination signals (SIGTERM, SIGHUP, SIGQUIT, SIGINT) for every
// display, and the interrupt signal counted as keys for the run time: one
// handler that only records what came and wakes the display's wait.
#pragma once

namespace platform {

// Catches the termination signals from its construction until Release. Catches nest: the first takes the signals
// over (leaving ignored ones ignored), the last one released gives back what the first found.
class TerminationSignalCatch {
 public:
  TerminationSignalCatch();
  ~TerminationSignalCatch();
  TerminationSignalCatch(const TerminationSignalCatch&) = delete;
  TerminationSignalCatch& operator=(const TerminationSignalCatch&) = delete;

  // Ends this catch; does nothing the second time.
  void Release();

 private:
  bool held_ = true;
};

// The first termination signal caught, or 0; it stays, for the program ends by it.
int CaughtTerminationSignal();

// From now on SIGINT is counted as an interrupt, not caught as a termination signal; refused while already counting.
void StartCountingInterrupts();
// SIGINT is caught as a termination signal again while a catch holds it, or gets back what was found before.
void StopCountingInterrupts();
// The interrupts counted since the last call.
unsigned TakeCountedInterrupts();

}  // namespace platform
