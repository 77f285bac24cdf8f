// Colour tables and conversions between the VGA card and the terminal.
#include "platform/display/terminal/colour_mapping.h"

#include <array>

namespace platform {
namespace {

// The PC counts blue as colour 1 and red as 4; ANSI counts them the other way round.
constexpr std::array<int, 8> kAnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The six levels of each axis of the xterm colour cube (entries 16-231).
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int NearestCubeStep(int value) {
  int best = 0;
  for (int step = 1; step < 6; ++step) {
    const int distance = value > kCubeLevels[step] ? value - kCubeLevels[step] : kCubeLevels[step] - value;
    const int best_distance = value > kCubeLevels[best] ? value - kCubeLevels[best] : kCubeLevels[best] - value;
    if (distance < best_distance) best = step;
  }
  return best;
}

int SquaredDistance(const Rgb& colour, int red, int green, int blue) {
  const int red_difference = colour.red - red;
  const int green_difference = colour.green - green;
  const int blue_difference = colour.blue - blue;
  return red_difference * red_difference + green_difference * green_difference + blue_difference * blue_difference;
}

}  // namespace

Rgb VgaTextColour(int pc_colour) { return kTextColours[pc_colour & 0x0F]; }

int AnsiColourForPcColour(int pc_colour) {
  const int colour = pc_colour & 0x0F;
  return colour < 8 ? kAnsiForPc[colour] : 8 + kAnsiForPc[colour - 8];
}

int NearestXterm256Index(const Rgb& colour) {
  const int red_step = NearestCubeStep(colour.red);
  const int green_step = NearestCubeStep(colour.green);
  const int blue_step = NearestCubeStep(colour.blue);
  const int cube_index = 16 + 36 * red_step + 6 * green_step + blue_step;
  const int cube_distance =
      SquaredDistance(colour, kCubeLevels[red_step], kCubeLevels[green_step], kCubeLevels[blue_step]);

  // The grey ramp (entries 232-255) runs from 8 to 238 in steps of 10.
  const int average = (colour.red + colour.green + colour.blue) / 3;
  int grey_step = average < 8 ? 0 : (average - 8 + 5) / 10;
  if (grey_step > 23) grey_step = 23;
  const int grey_level = 8 + 10 * grey_step;
  const int grey_distance = SquaredDistance(colour, grey_level, grey_level, grey_level);
  return grey_distance < cube_distance ? 232 + grey_step : cube_index;
}

}  // namespace platform
