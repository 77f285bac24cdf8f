// The DAC's 6-to-8-bit expansion and the text colours.
#include "platform/display/vga_colours.h"

#include <gtest/gtest.h>

namespace {

// Checks how 6-bit colour components become 8-bit levels, value << 2 | value >> 4, and that
// palette entries and the fixed text colours use such levels. The full range is tested by rule,
// then single values by number: 21 gives 84 + 1 = 0x55, and 63 gives 252 + 3 = 0xFF.
TEST(DacExpansion, EverySixBitValueKeepsItsBitsOnTopAndRepeatsItsHighBitsBelow) {
  // Starts below the level of 0, so that the strict comparison also holds for the first value.
  int previous = -1;
  for (int value = 0; value < 64; ++value) {
    const int level = platform::ExpandDacComponent(static_cast<uint8_t>(value));
    EXPECT_EQ(level >> 2, value) << value;
    EXPECT_EQ(level & 3, value >> 4) << value;
    EXPECT_GT(level, previous) << value;
    previous = level;
  }
}

TEST(DacExpansion, KnownLevels) {
  const std::pair<int, int> cases[] = {{0, 0x00}, {21, 0x55}, {42, 0xAA}, {63, 0xFF}, {32, 0x82}, {1, 0x04}};
  for (const auto& [value, level] : cases) EXPECT_EQ(platform::ExpandDacComponent(value), level) << value;
}

TEST(DacExpansion, PaletteEntryBecomesRgb) {
  EXPECT_EQ(platform::PaletteEntryRgb({63, 0, 42}), (platform::Rgb{0xFF, 0x00, 0xAA}));
  EXPECT_EQ(platform::PaletteEntryRgb({21, 42, 63}), (platform::Rgb{0x55, 0xAA, 0xFF}));
}

TEST(TextColours, TheWelcomeAndFarewellColoursAreTheVgaOnes) {
  EXPECT_EQ(platform::kTextColours[5], (platform::Rgb{0xAA, 0x00, 0xAA}));   // magenta
  EXPECT_EQ(platform::kTextColours[14], (platform::Rgb{0xFF, 0xFF, 0x55}));  // yellow
  EXPECT_EQ(platform::kTextColours[1], (platform::Rgb{0x00, 0x00, 0xAA}));   // blue
  EXPECT_EQ(platform::kTextColours[11], (platform::Rgb{0x55, 0xFF, 0xFF}));  // light cyan
  // Green is at 0x55 here, half the level of red; with both at 0xAA the colour would be dark
  // yellow.
  EXPECT_EQ(platform::kTextColours[6], (platform::Rgb{0xAA, 0x55, 0x00}));   // brown, not dark yellow
}

}  // namespace
