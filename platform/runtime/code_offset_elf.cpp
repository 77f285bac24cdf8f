// Natively the program is an ELF image: a place is counted from the image's
// first byte, which the linker names __executable_start, so it does not move
// with address-space randomisation.
#include "platform/runtime/code_offset.h"

extern "C" char __executable_start;  // provided by the linker

namespace platform {

uintptr_t CodeOffset(uintptr_t place) { return place - reinterpret_cast<uintptr_t>(&__executable_start); }

}  // namespace platform
