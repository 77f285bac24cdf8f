// The card's palette right after a 256-colour mode is set.
#pragma once

#include <array>

#include "platform/video_state.h"

namespace platform {

// The 256 entries of the default palette, 6-bit components.
const std::array<PaletteColour, 256>& DefaultPalette();

}  // namespace platform
