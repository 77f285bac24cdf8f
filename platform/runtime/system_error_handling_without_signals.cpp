// Ctrl-C and Ctrl-Break on a machine without signals (the web page): the
// display already delivers them as the character 3, so installing the
// handling only records that it is in force.
#include "platform/machine.h"
#include "platform/runtime.h"

namespace platform {

void CollectInterruptKeys(Machine& /*machine*/) {}

}  // namespace platform

void InstallSystemErrorHandling() { platform::CurrentMachine().runtime.system_error_handling_installed = true; }

void RestoreSystemErrorHandling() { platform::CurrentMachine().runtime.system_error_handling_installed = false; }
