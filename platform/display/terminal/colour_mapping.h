// The colours of the PC screen expressed in what a terminal understands:
// the PC-to-ANSI colour order and the nearest entry of the xterm 256-colour
// palette, on top of the VGA colours that every display shares.
#pragma once

#include <cstdint>

#include "platform/display/vga_colours.h"
#include "platform/video_state.h"

namespace platform {

// The exact colour a VGA card shows for text colour 0-15.
Rgb VgaTextColour(int pc_colour);
// The ANSI colour number (0-7, or 8-15 for the bright ones) that stands for PC text colour 0-15.
int AnsiColourForPcColour(int pc_colour);
// The colour of xterm 256-colour entry 16-255: the 6x6x6 cube, then the grey ramp.
Rgb Xterm256Colour(int index);
// The index (16-255) of the xterm 256-colour entry nearest to `colour` as the eye sees it (CIE76 in Lab). The
// first 16 entries are left out: terminals theme them, so their colours are not known.
int NearestXterm256Index(const Rgb& colour);
// NearestXterm256Index of the VGA colour of PC text colour 0-15.
int NearestXterm256IndexForPcColour(int pc_colour);

}  // namespace platform
