// One cell of the picture on the terminal, as the colour codes of its two
// halves: 0xRRGGBB with 24-bit colour, else an xterm palette index.
#pragma once

#include <cstdint>

namespace platform {

struct PictureCell {
  uint32_t upper = 0;
  uint32_t lower = 0;
  bool operator==(const PictureCell& other) const { return upper == other.upper && lower == other.lower; }
  bool operator!=(const PictureCell& other) const { return !(*this == other); }
};

// A code that stands for no picture colour, e.g. a colour in force that the picture did not set.
constexpr uint32_t kNoColourCode = 0xFFFFFFFF;

}  // namespace platform
