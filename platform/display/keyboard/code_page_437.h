// The PC's character set (code page 437) and Unicode: what a character cell
// shows on a UTF-8 terminal, and which PC character a typed one stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The Unicode code point a VGA card's glyph for `pc_character` looks like.
char32_t UnicodeForPcCharacter(uint8_t pc_character);
// Appends the bytes a terminal shows for `pc_character`: UTF-8 when `utf8`, else printable ASCII or '?'.
void AppendPcCharacter(uint8_t pc_character, bool utf8, std::string& out);
// The PC character a typed `code_point` stands for: printable ASCII as itself, the upper half by its glyph; else none.
std::optional<uint8_t> PcCharacterForTypedCodePoint(char32_t code_point);

}  // namespace platform
