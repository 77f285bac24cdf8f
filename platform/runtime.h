// The run-time services that the show program calls: the system-error
// handling (Ctrl-C and Ctrl-Break read as keys), the single way out of the
// program, and the two built-in checks that guard every routine.
#pragma once

#include <cstdint>

// From now on Ctrl-C, Ctrl-Break and an interrupt signal reach the program as the character 3 and end nothing.
void InstallSystemErrorHandling();
// Puts back the interrupt handling found at start; does nothing when not installed.
void RestoreSystemErrorHandling();
// Runs the exit procedures, gives the display back, and ends the process with exit_code.
[[noreturn]] void EndProgram(uint8_t exit_code);
// Ends the program with run-time error 202 when the stack is nearly used up; call at the entry of every routine.
void CheckStack();
// Ends the program with the pending I/O error when the last console write failed; call after every write.
void CheckWriteResult();
