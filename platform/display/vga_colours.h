// The colours the VGA card put on the screen, shared by every display: the
// 16 text-mode colours and the DAC's expansion of 6-bit components to 8 bits.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video_state.h"

namespace platform {

// A colour as the card put it out: 8-bit red, green and blue levels. Every display speaks of colours in it.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  constexpr bool operator==(const Rgb& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  constexpr bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// The 16 text colours by attribute nibble.
extern const std::array<Rgb, 16> kTextColours;

// A 6-bit DAC component (0-63) as the 8-bit level the card put out.
constexpr uint8_t ExpandDacComponent(uint8_t component) {
  return static_cast<uint8_t>(((component & 0x3F) << 2) | ((component & 0x3F) >> 4));
}

// A palette entry as the colour the card put out.
constexpr Rgb PaletteEntryRgb(const PaletteColour& colour) {
  return Rgb{ExpandDacComponent(colour.red), ExpandDacComponent(colour.green), ExpandDacComponent(colour.blue)};
}

}  // namespace platform
