// What the window tests look for in a screenshot: the text colours, the
// welcome page, a running show, the lit pixels and the 4:3 picture area.
#pragma once

#include <cstdint>

#include "tests/window/e2e/x_session.h"

namespace window_e2e {

constexpr uint32_t kMagenta = 0xAA00AA;
constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kLightCyan = 0x55FFFF;
constexpr uint32_t kBlack = 0x000000;

// `colour` as a screen `depth_bits` deep shows it and a screenshot reads it back: each channel cut to the screen's
// bits (5 of red and blue at 15 and 16, 6 of green at 16, 8 or more at 24 and 30), then repeated to fill 8.
uint32_t AsShownAtDepth(uint32_t colour, int depth_bits);

// The welcome page: a 4:3 magenta page at least 700 pixels wide with the yellow text of its third row.
bool WelcomePageShown(const Screenshot& shot);
// The same in those colours as a screen `depth_bits` deep shows them.
bool WelcomePageShownAtDepth(const Screenshot& shot, int depth_bits);
// How many pixels are not black.
int LitPixels(const Screenshot& shot);
// The show's first seconds: no magenta page, and some lights, but far from a lit screen.
bool ShowRunning(const Screenshot& shot);
// The bounding box of every pixel that is not black, or an empty box.
Box LitBox(const Screenshot& shot);
// The largest 4:3 rectangle a width x height screen holds, centred.
Box Largest4To3(int width, int height);
// The cursor's underline in `cell`: scan lines 13 and 14 of the 16, less the rows a scaled edge may blend.
Box UnderlineOf(const Box& cell);

}  // namespace window_e2e
