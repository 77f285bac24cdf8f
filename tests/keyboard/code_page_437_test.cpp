// Code page 437 and Unicode both ways: the glyph of every character, and the
// PC character a typed code point stands for.
#include "platform/display/keyboard/code_page_437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using platform::PcCharacterForTypedCodePoint;
using platform::UnicodeForPcCharacter;

// Character 0 shows blank, as the space does.
TEST(CodePage437, EveryCharacterButZeroHasItsOwnGlyph) {
  EXPECT_EQ(UnicodeForPcCharacter(0), U' ');
  std::set<char32_t> glyphs;
  for (int character = 1; character < 256; ++character) {
    EXPECT_TRUE(glyphs.insert(UnicodeForPcCharacter(static_cast<uint8_t>(character))).second) << character;
  }
}

TEST(CodePage437, TypingACharactersGlyphGivesThatCharacter) {
  for (int character = 0x20; character < 256; ++character) {
    if (character == 0x7F) continue;
    EXPECT_EQ(PcCharacterForTypedCodePoint(UnicodeForPcCharacter(static_cast<uint8_t>(character))),
              std::optional<uint8_t>(static_cast<uint8_t>(character)))
        << character;
  }
}

TEST(CodePage437, KnownCharactersAndCodePointsWithoutOne) {
  const std::pair<char32_t, uint8_t> known[] = {{U'\u00C7', 0x80}, {U'\u00E9', 0x82}, {U'\u00A3', 0x9C},
                                                {U'\u2591', 0xB0}, {U'\u2500', 0xC4}, {U'\u2588', 0xDB},
                                                {U'\u03B1', 0xE0}, {U'\u00FF', 0x98}, {U'\u00A0', 0xFF}};
  for (const auto& [code_point, character] : known) {
    EXPECT_EQ(UnicodeForPcCharacter(character), code_point) << static_cast<int>(character);
    EXPECT_EQ(PcCharacterForTypedCodePoint(code_point), std::optional<uint8_t>(character))
        << static_cast<int>(character);
  }
  EXPECT_EQ(UnicodeForPcCharacter(0x01), U'\u263A');
  EXPECT_EQ(UnicodeForPcCharacter(0x7F), U'\u2302');
  // Control codes are keys, not typed text, even when their glyph is typed; and most of Unicode is not in the code
  // page.
  for (const char32_t none : {U'\u263A', U'\u2302', U'\u0000', U'\u001B', U'\u007F', U'\u20AC', U'\U0001F600'}) {
    EXPECT_FALSE(PcCharacterForTypedCodePoint(none).has_value()) << static_cast<long>(none);
  }
}

}  // namespace
