// The screen saver's program: the light show in one mode from a start point,
// without the welcome page and the farewell, until the display ends it.
#pragma once

#include <cstdint>

#include "show/mode_table.h"

// Sets the program-wide variables for `mode` as the menu does, skips `start_draws` draws of the random sequence,
// starts graphics and runs the show; never returns.
[[noreturn]] void RunScreenSaver(const ModeChoice& mode, uint32_t start_draws);
