// The four video modes of the menu: the key that picks each, its size, the
// bound of its pauses and the driver mode that shows it.
#pragma once

#include <array>
#include <cstdint>

struct ModeChoice {
  char menu_key;
  uint16_t screen_width;
  uint16_t screen_height;
  uint16_t pause_bound_ms;
  int16_t driver_mode;
};

constexpr std::array<ModeChoice, 4> ModeTable = {{
    {'1', 320, 200, 145, 0},
    {'2', 640, 480, 31, 2},
    {'3', 800, 600, 21, 3},
    {'4', 1024, 768, 13, 4},
}};
