// The colours of the PC screen expressed in what a terminal understands:
// the VGA text colours, the PC-to-ANSI colour order, the 6-bit DAC values
// widened to 8 bits, and the nearest entry of the xterm 256-colour palette.
#pragma once

#include <cstdint>

#include "platform/video_state.h"

namespace platform {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

// The exact colour a VGA card shows for text colour 0-15.
Rgb VgaTextColour(int pc_colour);
// The ANSI colour number (0-7, or 8-15 for the bright ones) that stands for PC text colour 0-15.
int AnsiColourForPcColour(int pc_colour);
// A 6-bit DAC component as the 8-bit value the card puts out.
uint8_t WidenDacComponent(uint8_t six_bit_value);
// A palette entry as the 8-bit colour the card puts out.
Rgb PaletteEntryRgb(const PaletteColour& colour);
// The index (16-255) of the xterm 256-colour entry nearest to `colour`.
int NearestXterm256Index(const Rgb& colour);

}  // namespace platform
