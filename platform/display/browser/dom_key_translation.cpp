// The PC keyboard's codes for the browser's key names. This file holds the
// browser's whole table, so that it moves in one piece to the shared PC
// keyboard module.
#include "platform/display/browser/dom_key_translation.h"

#include <array>
#include <cstdint>

#include "platform/display/terminal/code_page_437.h"

namespace platform {
namespace {

// Scan codes of one key without a character, by the modifier held.
struct NamedKeyCodes {
  std::string_view name;  // KeyboardEvent.key
  uint8_t plain;
  uint8_t with_shift;
  uint8_t with_ctrl;
  uint8_t with_alt;
};

constexpr std::array<NamedKeyCodes, 24> kNamedKeys = {{
    {"F1", 0x3B, 0x54, 0x5E, 0x68},
    {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},
    {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},
    {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},
    {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},
    {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"F11", 0x85, 0x87, 0x89, 0x8B},
    {"F12", 0x86, 0x88, 0x8A, 0x8C},
    {"Home", 0x47, 0x47, 0x77, 0x97},
    {"ArrowUp", 0x48, 0x48, 0x8D, 0x98},
    {"PageUp", 0x49, 0x49, 0x84, 0x99},
    {"ArrowLeft", 0x4B, 0x4B, 0x73, 0x9B},
    {"ArrowRight", 0x4D, 0x4D, 0x74, 0x9D},
    {"End", 0x4F, 0x4F, 0x75, 0x9F},
    {"ArrowDown", 0x50, 0x50, 0x91, 0xA0},
    {"PageDown", 0x51, 0x51, 0x76, 0xA1},
    {"Insert", 0x52, 0x52, 0x92, 0xA2},
    {"Delete", 0x53, 0x53, 0x93, 0xA3},
    {"Tab", 0, 0x0F, 0x94, 0xA5},  // plain Tab has a character
    {"Escape", 0, 0, 0, 0x01},     // Esc has a character but with Alt
}};

// Alt+letter gives the scan code of the letter's key on the PC keyboard.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

bool Held(const DomKeyPress& press, DomModifier modifier) { return (press.modifiers & modifier) != 0; }

// The letter a key press names: from .key on the current layout, else from the physical key ("KeyN").
char LetterOf(const DomKeyPress& press) {
  if (press.key.size() == 1) {
    const char typed = press.key[0];
    if (typed >= 'a' && typed <= 'z') return typed;
    if (typed >= 'A' && typed <= 'Z') return static_cast<char>(typed - 'A' + 'a');
  }
  if (press.code.size() == 4 && press.code.substr(0, 3) == "Key") {
    const char physical = press.code[3];
    if (physical >= 'A' && physical <= 'Z') return static_cast<char>(physical - 'A' + 'a');
  }
  return 0;
}

// Alt with a letter, a digit, minus or equals: the PC's scan codes for them (digits by their physical key).
uint8_t AltScanCode(const DomKeyPress& press) {
  if (const char letter = LetterOf(press); letter != 0) return kLetterScanCodes[letter - 'a'];
  const std::string_view code = press.code;
  if (code.size() == 6 && code.substr(0, 5) == "Digit") {
    const char digit = code[5];
    if (digit >= '1' && digit <= '9') return static_cast<uint8_t>(0x78 + (digit - '1'));
    if (digit == '0') return 0x81;
  }
  if (code == "Minus") return 0x82;
  if (code == "Equal") return 0x83;
  return 0;
}

uint8_t NamedScanCode(const DomKeyPress& press) {
  for (const NamedKeyCodes& codes : kNamedKeys) {
    if (codes.name != press.key) continue;
    if (Held(press, kDomAlt)) return codes.with_alt;
    if (Held(press, kDomCtrl)) return codes.with_ctrl;
    if (Held(press, kDomShift)) return codes.with_shift;
    return codes.plain;
  }
  return 0;
}

// The one code point of a .key that types a character, or 0 when it names a key ("Enter", "Dead", "Shift").
char32_t TypedCodePoint(std::string_view key) {
  if (key.empty()) return 0;
  const auto byte = [&](size_t place) { return static_cast<unsigned char>(key[place]); };
  const unsigned char lead = byte(0);
  size_t length = 1;
  char32_t code_point = lead;
  if (lead >= 0xF0) {
    length = 4;
    code_point = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0;
  }
  if (key.size() != length) return 0;
  for (size_t place = 1; place < length; ++place) {
    if ((byte(place) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(place) & 0x3F);
  }
  return code_point;
}

std::optional<PcKey> Character(uint8_t character) { return CharacterKey(character); }

}  // namespace

std::optional<PcKey> TranslateDomKey(const DomKeyPress& press) {
  // The PC had no such key: Meta combinations belong to the desktop and the browser.
  if (Held(press, kDomMeta)) return std::nullopt;
  const bool alt = Held(press, kDomAlt);
  const bool ctrl = Held(press, kDomCtrl);
  const char32_t typed = TypedCodePoint(press.key);
  // AltGr arrives as Ctrl+Alt (on Windows) with the character it types on the layout; Ctrl+Alt with a letter or a
  // digit is a combination of the PC's keys.
  const bool ascii_letter_or_digit =
      (typed >= 'a' && typed <= 'z') || (typed >= 'A' && typed <= 'Z') || (typed >= '0' && typed <= '9');
  const bool alt_graph_character = alt && ctrl && typed >= 0x20 && !ascii_letter_or_digit;

  if (const uint8_t scan_code = NamedScanCode(press); scan_code != 0) return ExtendedKey(scan_code);
  if (alt && !alt_graph_character) {
    if (const uint8_t scan_code = AltScanCode(press); scan_code != 0) return ExtendedKey(scan_code);
    return std::nullopt;
  }
  const std::string_view key = press.key;
  if (key == "Enter") return Character(ctrl ? 10 : 13);
  if (key == "Escape") return Character(27);
  if (key == "Backspace") return Character(ctrl ? 127 : 8);
  if (key == "Tab") return Character(9);
  // Ctrl+Break: Chrome names Ctrl+Pause "Cancel".
  if ((key == "Pause" || key == "Cancel") && ctrl) return Character(3);
  if (ctrl && !alt_graph_character) {
    if (const char letter = LetterOf(press); letter != 0) return Character(static_cast<uint8_t>(letter - 'a' + 1));
    return std::nullopt;
  }
  if (typed >= 0x20 && typed < 0x7F) return Character(static_cast<uint8_t>(typed));
  if (typed >= 0x80) {
    if (const int character = PcCharacterForUnicode(typed); character >= 0) {
      return Character(static_cast<uint8_t>(character));
    }
  }
  return std::nullopt;
}

}  // namespace platform
