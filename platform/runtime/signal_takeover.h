// Taking a signal over with a handler of the program's own for a while, and
// giving it back as it was found. A signal found ignored stays ignored.
#pragma once

#include <csignal>

namespace platform {

// A signal as TakeSignal left it, with what it found there.
struct TakenSignal {
  int signal_number = 0;
  bool taken = false;  // false: the signal was ignored (under nohup, or in the background of a script) and stays so
  struct sigaction found {};
};

// Installs `handler` with `flags` for `signal_number`, unless the signal is ignored; remembers what was there.
TakenSignal TakeSignal(int signal_number, void (*handler)(int), int flags);
// Puts back what TakeSignal found, once; does nothing for a signal it did not take.
void GiveSignalBack(TakenSignal& signal);

}  // namespace platform
