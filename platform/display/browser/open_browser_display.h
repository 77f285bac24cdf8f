// Opens the web page display; only in the WebAssembly build.
#pragma once

#include <memory>

#include "platform/display/display.h"

namespace platform {

// The display of the web page the program runs in.
std::unique_ptr<Display> OpenBrowserDisplay();

}  // namespace platform
