// The stack check at the entry of every routine and the result check after
// every console write; either ends the program with a run-time error that
// names the place of the failing check.
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {
constexpr uint8_t kStackOverflowError = 202;
}

__attribute__((noinline)) void CheckStack() {
  platform::Machine& machine = platform::CurrentMachine();
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t used = machine.runtime.stack_top > here ? machine.runtime.stack_top - here : 0;
  if (used > machine.runtime.stack_budget_bytes) {
    platform::RunTimeError(kStackOverflowError, reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  }
}

__attribute__((noinline)) void CheckWriteResult() {
  platform::Machine& machine = platform::CurrentMachine();
  const uint16_t result = machine.console.io_result;
  if (result != 0) {
    machine.console.io_result = 0;
    platform::RunTimeError(static_cast<uint8_t>(result),
                           reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  }
}
