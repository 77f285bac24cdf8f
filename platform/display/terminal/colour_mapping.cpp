// Colour tables and conversions between the VGA card and the terminal. The
// nearest xterm entry is found in CIE Lab, where equal distances look about
// equally different, so that a dim colour keeps its hue instead of turning
// grey because its levels are close to a grey's.
#include "platform/display/terminal/colour_mapping.h"

#include <array>
#include <cmath>

namespace platform {
namespace {

// The PC counts blue as colour 1 and red as 4; ANSI counts them the other way round.
constexpr std::array<int, 8> kAnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The six levels of each axis of the xterm colour cube (entries 16-231).
constexpr std::array<uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kFirstCubeIndex = 16;
constexpr int kFirstGreyIndex = 232;
constexpr int kEntryCount = 256 - kFirstCubeIndex;

struct Lab {
  float lightness = 0;
  float green_red = 0;
  float blue_yellow = 0;
};

// An sRGB level (0-255) as linear light (0-1).
double LinearLight(int level) {
  const double value = level / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

Lab ToLab(const Rgb& colour) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (int level = 0; level < 256; ++level) table[level] = LinearLight(level);
    return table;
  }();
  const double red = linear[colour.red];
  const double green = linear[colour.green];
  const double blue = linear[colour.blue];
  // sRGB to CIE XYZ, relative to the D65 white point.
  const double x = (0.4124 * red + 0.3576 * green + 0.1805 * blue) / 0.95047;
  const double y = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
  const double z = (0.0193 * red + 0.1192 * green + 0.9505 * blue) / 1.08883;
  auto f = [](double t) {
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
  };
  const double fx = f(x);
  const double fy = f(y);
  const double fz = f(z);
  return Lab{static_cast<float>(116 * fy - 16), static_cast<float>(500 * (fx - fy)),
             static_cast<float>(200 * (fy - fz))};
}

const std::array<Lab, kEntryCount>& EntriesInLab() {
  static const std::array<Lab, kEntryCount> entries = [] {
    std::array<Lab, kEntryCount> table{};
    for (int index = kFirstCubeIndex; index < 256; ++index)
      table[index - kFirstCubeIndex] = ToLab(Xterm256Colour(index));
    return table;
  }();
  return entries;
}

}  // namespace

Rgb VgaTextColour(int pc_colour) { return kTextColours[pc_colour & 0x0F]; }

int AnsiColourForPcColour(int pc_colour) {
  const int colour = pc_colour & 0x0F;
  return colour < 8 ? kAnsiForPc[colour] : 8 + kAnsiForPc[colour - 8];
}

Rgb Xterm256Colour(int index) {
  if (index >= kFirstGreyIndex) {
    // The grey ramp runs from 8 to 238 in steps of 10.
    const uint8_t level = static_cast<uint8_t>(8 + 10 * (index - kFirstGreyIndex));
    return Rgb{level, level, level};
  }
  const int cube = index - kFirstCubeIndex;
  return Rgb{kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
}

int NearestXterm256Index(const Rgb& colour) {
  const Lab wanted = ToLab(colour);
  const std::array<Lab, kEntryCount>& entries = EntriesInLab();
  int best = 0;
  float best_distance = INFINITY;
  for (int entry = 0; entry < kEntryCount; ++entry) {
    const float lightness = entries[entry].lightness - wanted.lightness;
    const float green_red = entries[entry].green_red - wanted.green_red;
    const float blue_yellow = entries[entry].blue_yellow - wanted.blue_yellow;
    const float distance = lightness * lightness + green_red * green_red + blue_yellow * blue_yellow;
    if (distance < best_distance) {
      best_distance = distance;
      best = entry;
    }
  }
  return kFirstCubeIndex + best;
}

int NearestXterm256IndexForPcColour(int pc_colour) {
  static const std::array<uint8_t, 16> nearest = [] {
    std::array<uint8_t, 16> table{};
    for (int colour = 0; colour < 16; ++colour) {
      table[colour] = static_cast<uint8_t>(NearestXterm256Index(VgaTextColour(colour)));
    }
    return table;
  }();
  return nearest[pc_colour & 0x0F];
}

}  // namespace platform
