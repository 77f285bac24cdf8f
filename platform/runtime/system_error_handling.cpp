// Ctrl-C and Ctrl-Break as keys: while installed, an interrupt signal from
// outside is queued as the character 3 instead of ending the program.
#include <csignal>

#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {
volatile sig_atomic_t interrupts_pending = 0;

void QueueInterrupt(int) {
  if (interrupts_pending < 64) interrupts_pending = interrupts_pending + 1;
  platform::WakeFromSignalHandler();
}
}  // namespace

void CollectInterruptKeys(Machine& machine) {
  while (interrupts_pending > 0) {
    interrupts_pending = interrupts_pending - 1;
    machine.keyboard.queue.push_back(CharacterKey(3));
  }
}

}  // namespace platform

void InstallSystemErrorHandling() {
  platform::Machine& machine = platform::CurrentMachine();
  if (machine.runtime.system_error_handling_installed) return;
  platform::SignalWakeReadFd();  // the handler's wake-up pipe must exist first
  struct sigaction queue_as_key {};
  queue_as_key.sa_handler = platform::QueueInterrupt;
  sigemptyset(&queue_as_key.sa_mask);
  sigaction(SIGINT, &queue_as_key, &machine.runtime.interrupt_action_found);
  machine.runtime.system_error_handling_installed = true;
}

void RestoreSystemErrorHandling() {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.runtime.system_error_handling_installed) return;
  sigaction(SIGINT, &machine.runtime.interrupt_action_found, nullptr);
  machine.runtime.system_error_handling_installed = false;
}
