// The program's random generator: a 32-bit linear congruential sequence that
// always starts from 0, so every run shows the same lights.
#include "platform/runtime.h"
#include "show/program_variables.h"
#include "show/show_program.h"

uint16_t RandomBelow(uint16_t n) {
  CheckStack();
  RandomState = RandomState * 134775813u + 1u;
  return static_cast<uint16_t>((uint64_t{RandomState} * n) >> 32);
}
