// The light show: one random light, one random palette change and two random
// pauses a step, entry 0 back to black, then one look at the keyboard.
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime.h"
#include "show/program_variables.h"
#include "show/show_program.h"

void RunLightShow() {
  CheckStack();
  for (;;) {
    const uint16_t x = RandomBelow(ScreenWidth);
    const uint16_t y = RandomBelow(ScreenHeight);
    const uint16_t colour_index = RandomBelow(256);
    PlotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour_index);
    PauseMs(RandomBelow(PauseBound));
    PauseMs(1);
    const uint16_t palette_index = RandomBelow(256);
    const uint16_t red = RandomBelow(64);
    const uint16_t green = RandomBelow(64);
    const uint16_t blue = RandomBelow(64);
    SetPaletteRGB(static_cast<int16_t>(palette_index), static_cast<int16_t>(red), static_cast<int16_t>(green),
                  static_cast<int16_t>(blue));
    PauseMs(RandomBelow(PauseBound));
    PauseMs(1);
    SetPaletteRGB(0, 0, 0, 0);
    if (!KeyWaiting()) continue;
    ShowKey = ReadKeyChar();
    if (ShowKey == 'n' || ShowKey == 'N') {
      ClearGraphics();
    } else if (ShowKey == 'b' || ShowKey == 'B') {
      CloseGraphics();
      return;
    } else {
      SayFarewell();
    }
  }
}
