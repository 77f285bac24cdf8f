// The PC's character set (code page 437) and UTF-8: what a character cell
// shows on a UTF-8 terminal, and which PC character a typed one stands for.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The Unicode code point a VGA card's glyph for `pc_character` looks like.
char32_t UnicodeForPcCharacter(uint8_t pc_character);
// Appends the bytes a terminal shows for `pc_character`: UTF-8 when `utf8`, else printable ASCII or '?'.
void AppendPcCharacter(uint8_t pc_character, bool utf8, std::string& out);
// Appends `code_point` encoded as UTF-8.
void AppendUtf8(char32_t code_point, std::string& out);
// The PC character 128-255 for a typed code point beyond ASCII, or -1 when the code page has none.
int PcCharacterForUnicode(char32_t code_point);

}  // namespace platform
