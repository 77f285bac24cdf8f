// The screenshot checks the window tests share.
#include "tests/window/e2e/screen_checks.h"

#include <algorithm>
#include <cstdlib>

namespace window_e2e {

namespace {

// An 8-bit level cut to `bits`, as a screen of that channel width holds it, read back as a screenshot does.
uint32_t ChannelAtBits(uint32_t level, int bits) {
  // A level of 0xAA (170) cut to 5 bits is 170 >> 3 = 21, which is then widened back to 8 bits.
  return bits >= 8 ? level : testing_support::EightBitLevel(level >> (8 - bits), bits);
}

}  // namespace

uint32_t AsShownAtDepth(uint32_t colour, int depth_bits) {
  // Blue shares red's width, so only green differs at 16 bits; at any depth but 15 and 16 the
  // colour passes through unchanged.
  const int red_bits = depth_bits == 15 || depth_bits == 16 ? 5 : 8;
  const int green_bits = depth_bits == 15 ? 5 : depth_bits == 16 ? 6 : 8;
  return (ChannelAtBits((colour >> 16) & 0xFF, red_bits) << 16) |
         (ChannelAtBits((colour >> 8) & 0xFF, green_bits) << 8) | ChannelAtBits(colour & 0xFF, red_bits);
}

bool WelcomePageShown(const Screenshot& shot) { return WelcomePageShownAtDepth(shot, 24); }

bool WelcomePageShownAtDepth(const Screenshot& shot, int depth_bits) {
  const Box page = BoundingBoxOf(shot, AsShownAtDepth(kMagenta, depth_bits));
  // The tolerance absorbs rounding in the scaled page: 1024 wide passes with heights from 766 to
  // 770. An empty box fails the width test.
  if (page.width < 700 || std::abs(page.width * 3 - page.height * 4) > 8) return false;
  return CountInside(shot, CellBox(page, 2, 3), AsShownAtDepth(kYellow, depth_bits)) > 0;
}

int LitPixels(const Screenshot& shot) {
  int lit = 0;
  for (uint32_t pixel : shot.pixels) lit += pixel != kBlack;
  return lit;
}

bool ShowRunning(const Screenshot& shot) {
  return BoundingBoxOf(shot, kMagenta).width == 0 && LitPixels(shot) > 0 && LitPixels(shot) < 20000;
}

Box LitBox(const Screenshot& shot) {
  // The edges start inside out, so the first lit pixel sets all four, and `right` stays -1 when
  // nothing is lit.
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == kBlack) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return Box{left, top, right - left + 1, bottom - top + 1};
}

Box Largest4To3(int width, int height) {
  const int picture_width = std::min(width, height * 4 / 3);
  // Adding 2 rounds to nearest, making up for the truncated width: height 1000 gives width 1333,
  // then (3999 + 2) / 4 = 1000 instead of 999.
  const int picture_height = std::min(height, (picture_width * 3 + 2) / 4);
  return Box{(width - picture_width) / 2, (height - picture_height) / 2, picture_width, picture_height};
}

Box UnderlineOf(const Box& cell) {
  return Box{cell.x, cell.y + cell.height * 13 / 16 + 1, cell.width, cell.height / 8 - 1};
}

}  // namespace window_e2e
