// The single way out of the program: exit procedures, the display given
// back, the run-time error report on standard output, then the exit code.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/machine.h"
#include "platform/runtime.h"
#include "platform/runtime/code_offset.h"

namespace platform {
namespace {

// Ends the process with an exit code, a run-time error report or a signal. Each route sets
// runtime.ending before the exit procedures, so an ending that begins inside them skips them and
// goes straight on.
void RunExitProcedures(Machine& machine) {
  RestoreSystemErrorHandling();
  machine.display.Shutdown(machine.video);
}

[[noreturn]] void EndProcess(Machine& machine, int exit_code) {
  std::fflush(stdout);
  std::fclose(stdin);
  std::fclose(stdout);
  if (machine.runtime.process_end != nullptr) machine.runtime.process_end(exit_code);
  // _exit flushes no stdio buffers, so stdout is flushed and closed above. It also ends the
  // process when process_end returns.
  _exit(exit_code);
}

}  // namespace

void SetProcessEnd(ProcessEnd end) { CurrentMachine().runtime.process_end = end; }

void HonourEndRequest(const EndRequest& request) {
  if (!request.requested) return;
  // A signal takes precedence over the exit code, and this call does not return.
  if (request.signal_number != 0) EndProgramBySignal(request.signal_number);
  EndProgram(static_cast<uint8_t>(request.exit_code));
}

[[noreturn]] void RunTimeError(uint8_t error_number, uintptr_t failing_place) {
  Machine& machine = CurrentMachine();
  if (!machine.runtime.ending) {
    machine.runtime.ending = true;
    RunExitProcedures(machine);
  }
  const uintptr_t offset = CodeOffset(failing_place);
  // The offset is split into 16-bit halves: 0x12345 prints as 0001:2345.
  std::printf("Runtime error %03u at %04X:%04X.\n", static_cast<unsigned>(error_number),
              static_cast<unsigned>((offset >> 16) & 0xFFFF), static_cast<unsigned>(offset & 0xFFFF));
  EndProcess(machine, error_number);
}

[[noreturn]] void EndProgramBySignal(int signal_number) {
  Machine& machine = CurrentMachine();
  if (!machine.runtime.ending) {
    machine.runtime.ending = true;
    RunExitProcedures(machine);
  }
  std::fflush(stdout);
  // With a handler in place or the signal blocked, raise would not end the process, so both are
  // undone first.
  std::signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  // Reached only if the raised signal did not end the process; signal 15 then gives exit code 143.
  EndProcess(machine, 128 + signal_number);
}

}  // namespace platform

void EndProgram(uint8_t exit_code) {
  platform::Machine& machine = platform::CurrentMachine();
  if (!machine.runtime.ending) {
    machine.runtime.ending = true;
    platform::RunExitProcedures(machine);
  }
  platform::EndProcess(machine, exit_code);
}
