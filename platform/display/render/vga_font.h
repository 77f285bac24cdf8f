// The VGA text mode's 8x16 font for code page 437, compiled into the program.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Sixteen rows of one glyph, top first; bit 7 is the leftmost pixel.
using GlyphRows = std::array<uint8_t, 16>;

extern const std::array<GlyphRows, 256> kVgaFont8x16;

}  // namespace platform
