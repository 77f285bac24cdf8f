// The colours the VGA card put on the screen, shared by every display: the
// 16 text-mode colours and the DAC's expansion of 6-bit components to 8 bits.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video_state.h"

namespace platform {

// An 8-bit-a-component colour as 0xRRGGBB.
using Rgb24 = uint32_t;

// The 16 text colours by attribute nibble.
extern const std::array<Rgb24, 16> kTextColours;

// A 6-bit DAC component (0-63) as the 8-bit level the card put out.
constexpr uint8_t ExpandDacComponent(uint8_t component) {
  return static_cast<uint8_t>(((component & 0x3F) << 2) | ((component & 0x3F) >> 4));
}

// A palette entry as the colour the card put out.
constexpr Rgb24 PaletteEntryRgb(const PaletteColour& colour) {
  return (Rgb24{ExpandDacComponent(colour.red)} << 16) | (Rgb24{ExpandDacComponent(colour.green)} << 8) |
         Rgb24{ExpandDacComponent(colour.blue)};
}

// The red, green and blue levels of a packed colour.
constexpr uint8_t RedLevel(Rgb24 colour) { return static_cast<uint8_t>(colour >> 16); }
constexpr uint8_t GreenLevel(Rgb24 colour) { return static_cast<uint8_t>(colour >> 8); }
constexpr uint8_t BlueLevel(Rgb24 colour) { return static_cast<uint8_t>(colour); }

}  // namespace platform
