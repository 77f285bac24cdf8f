// In WebAssembly, code is not in memory and a return address is already the
// byte offset of the call in the .wasm file (the browser's stack trace reports
// it and Emscripten's offset converter reads it there): it is used as it is.
#include "platform/runtime/code_offset.h"

namespace platform {

uintptr_t CodeOffset(uintptr_t place) { return place; }

}  // namespace platform
