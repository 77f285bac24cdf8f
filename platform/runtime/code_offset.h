// The place of a failing check as the run-time error report names it: an
// offset into the program's code that stays the same from run to run.
#pragma once

#include <cstdint>

namespace platform {

// The offset of code address `place` (a return address) from the start of the program's code.
uintptr_t CodeOffset(uintptr_t place);

}  // namespace platform
