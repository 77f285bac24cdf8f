// Ctrl-C and Ctrl-Break as keys: while installed, an interrupt signal from
// outside is queued as the character 3 instead of ending the program.
#include <algorithm>

#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/runtime/termination_signals.h"

namespace platform {
namespace {
// A flood of interrupts must not flood the keyboard queue.
constexpr unsigned kMostInterruptKeysAtOnce = 64;
}  // namespace

void CollectInterruptKeys(Machine& machine) {
  const unsigned interrupts = std::min(TakeCountedInterrupts(), kMostInterruptKeysAtOnce);
  for (unsigned interrupt = 0; interrupt < interrupts; ++interrupt) {
    machine.keyboard.queue.push_back(CharacterKey(3));
  }
}

}  // namespace platform

void InstallSystemErrorHandling() {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.runtime.system_error_handling_installed) return;
  platform::StartCountingInterrupts();
  machine.runtime.system_error_handling_installed = true;
}

void RestoreSystemErrorHandling() {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.runtime.system_error_handling_installed) return;
  platform::StopCountingInterrupts();
  machine.runtime.system_error_handling_installed = false;
}
