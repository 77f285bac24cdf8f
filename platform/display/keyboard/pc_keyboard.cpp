// The PC keyboard BIOS's key table (INT 16h, enhanced keyboard), one row a key.
// Codes are BIOS words, scan code * 256 + character; 0 where the BIOS gives nothing.
#include "platform/display/keyboard/pc_keyboard.h"

#include <array>

namespace platform {
namespace {

// Turns a named key and its held modifiers into the key the program receives, and a printable
// character back into the key press that types it. Both directions read one constant table with a
// row for each NamedKey, indexed by the enum's value, so a compile-time check ties the row order
// to the enum. PcKeyFor picks one of a row's four words and splits it into scan code and
// character, while KeyPressForCharacter searches the plain and shifted words from the top. No
// state is kept, so calls may come in any order.
struct PcKeyCodes {
  // Must equal the row's own index; the search by character returns it as its answer.
  NamedKey key;
  const char* name;
  // For Q, 0x1071 is scan code 0x10 with character 0x71, 'q'. A low byte of 0 under a nonzero high
  // byte is a key without a character, known by its scan code alone.
  uint16_t plain;
  // Also searched by character: 0x0221 makes '!' (0x21) Shift with the 1 key.
  uint16_t with_shift;
  // Left out of the search by character, so no character is ever answered with Ctrl held.
  uint16_t with_ctrl;
  // The low byte is 0 in each row but Space's, so Alt with another key yields a scan code or
  // nothing.
  uint16_t with_alt;
};

// The enhanced keyboard's codes, with its 0xE0 mark for the grey keys read as 0 as the compatible read gives them:
// so Ctrl+Up is 0x8D and keypad 5 alone 0x4C, which the first PC keyboards did not have. Ctrl+Break is read as
// character 3 by the run time, as it reads Ctrl+C.
constexpr std::array<PcKeyCodes, kNamedKeyCount> kPcKeys = {{
    {NamedKey::kNone, "", 0, 0, 0, 0},
    {NamedKey::kEscape, "Escape", 0x011B, 0x011B, 0x011B, 0x0100},
    {NamedKey::kDigit1, "Digit1", 0x0231, 0x0221, 0, 0x7800},
    {NamedKey::kDigit2, "Digit2", 0x0332, 0x0340, 0x0300, 0x7900},
    {NamedKey::kDigit3, "Digit3", 0x0433, 0x0423, 0, 0x7A00},
    {NamedKey::kDigit4, "Digit4", 0x0534, 0x0524, 0, 0x7B00},
    {NamedKey::kDigit5, "Digit5", 0x0635, 0x0625, 0, 0x7C00},
    {NamedKey::kDigit6, "Digit6", 0x0736, 0x075E, 0x071E, 0x7D00},
    {NamedKey::kDigit7, "Digit7", 0x0837, 0x0826, 0, 0x7E00},
    {NamedKey::kDigit8, "Digit8", 0x0938, 0x092A, 0, 0x7F00},
    {NamedKey::kDigit9, "Digit9", 0x0A39, 0x0A28, 0, 0x8000},
    {NamedKey::kDigit0, "Digit0", 0x0B30, 0x0B29, 0, 0x8100},
    {NamedKey::kMinus, "Minus", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {NamedKey::kEqual, "Equal", 0x0D3D, 0x0D2B, 0, 0x8300},
    {NamedKey::kBackspace, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {NamedKey::kTab, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {NamedKey::kQ, "KeyQ", 0x1071, 0x1051, 0x1011, 0x1000},
    {NamedKey::kW, "KeyW", 0x1177, 0x1157, 0x1117, 0x1100},
    {NamedKey::kE, "KeyE", 0x1265, 0x1245, 0x1205, 0x1200},
    {NamedKey::kR, "KeyR", 0x1372, 0x1352, 0x1312, 0x1300},
    {NamedKey::kT, "KeyT", 0x1474, 0x1454, 0x1414, 0x1400},
    {NamedKey::kY, "KeyY", 0x1579, 0x1559, 0x1519, 0x1500},
    {NamedKey::kU, "KeyU", 0x1675, 0x1655, 0x1615, 0x1600},
    {NamedKey::kI, "KeyI", 0x1769, 0x1749, 0x1709, 0x1700},
    {NamedKey::kO, "KeyO", 0x186F, 0x184F, 0x180F, 0x1800},
    {NamedKey::kP, "KeyP", 0x1970, 0x1950, 0x1910, 0x1900},
    {NamedKey::kBracketLeft, "BracketLeft", 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {NamedKey::kBracketRight, "BracketRight", 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {NamedKey::kEnter, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {NamedKey::kA, "KeyA", 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {NamedKey::kS, "KeyS", 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {NamedKey::kD, "KeyD", 0x2064, 0x2044, 0x2004, 0x2000},
    {NamedKey::kF, "KeyF", 0x2166, 0x2146, 0x2106, 0x2100},
    {NamedKey::kG, "KeyG", 0x2267, 0x2247, 0x2207, 0x2200},
    {NamedKey::kH, "KeyH", 0x2368, 0x2348, 0x2308, 0x2300},
    {NamedKey::kJ, "KeyJ", 0x246A, 0x244A, 0x240A, 0x2400},
    {NamedKey::kK, "KeyK", 0x256B, 0x254B, 0x250B, 0x2500},
    {NamedKey::kL, "KeyL", 0x266C, 0x264C, 0x260C, 0x2600},
    {NamedKey::kSemicolon, "Semicolon", 0x273B, 0x273A, 0, 0x2700},
    {NamedKey::kQuote, "Quote", 0x2827, 0x2822, 0, 0x2800},
    {NamedKey::kBackquote, "Backquote", 0x2960, 0x297E, 0, 0x2900},
    {NamedKey::kBackslash, "Backslash", 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {NamedKey::kZ, "KeyZ", 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {NamedKey::kX, "KeyX", 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {NamedKey::kC, "KeyC", 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {NamedKey::kV, "KeyV", 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {NamedKey::kB, "KeyB", 0x3062, 0x3042, 0x3002, 0x3000},
    {NamedKey::kN, "KeyN", 0x316E, 0x314E, 0x310E, 0x3100},
    {NamedKey::kM, "KeyM", 0x326D, 0x324D, 0x320D, 0x3200},
    {NamedKey::kComma, "Comma", 0x332C, 0x333C, 0, 0x3300},
    {NamedKey::kPeriod, "Period", 0x342E, 0x343E, 0, 0x3400},
    {NamedKey::kSlash, "Slash", 0x352F, 0x353F, 0, 0x3500},
    {NamedKey::kSpace, "Space", 0x3920, 0x3920, 0x3920, 0x3920},
    {NamedKey::kF1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {NamedKey::kF2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {NamedKey::kF3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {NamedKey::kF4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {NamedKey::kF5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {NamedKey::kF6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {NamedKey::kF7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {NamedKey::kF8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {NamedKey::kF9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {NamedKey::kF10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {NamedKey::kF11, "F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {NamedKey::kF12, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {NamedKey::kHome, "Home", 0x4700, 0x4700, 0x7700, 0x9700},
    {NamedKey::kUp, "ArrowUp", 0x4800, 0x4800, 0x8D00, 0x9800},
    {NamedKey::kPageUp, "PageUp", 0x4900, 0x4900, 0x8400, 0x9900},
    {NamedKey::kLeft, "ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {NamedKey::kRight, "ArrowRight", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {NamedKey::kEnd, "End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {NamedKey::kDown, "ArrowDown", 0x5000, 0x5000, 0x9100, 0xA000},
    {NamedKey::kPageDown, "PageDown", 0x5100, 0x5100, 0x7600, 0xA100},
    {NamedKey::kInsert, "Insert", 0x5200, 0x5200, 0x9200, 0xA200},
    {NamedKey::kDelete, "Delete", 0x5300, 0x5300, 0x9300, 0xA300},
    // Alt with a keypad digit starts a character typed by its number, so Alt+keypad 5 alone gives nothing.
    {NamedKey::kKeypad5, "Numpad5", 0x4C00, 0x4C35, 0x8F00, 0},
    {NamedKey::kKeypadMultiply, "NumpadMultiply", 0x372A, 0x372A, 0x9600, 0x3700},
    {NamedKey::kKeypadMinus, "NumpadSubtract", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {NamedKey::kKeypadPlus, "NumpadAdd", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {NamedKey::kKeypadDivide, "NumpadDivide", 0x352F, 0x352F, 0x9500, 0xA400},
    {NamedKey::kKeypadEnter, "NumpadEnter", 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
    {NamedKey::kPause, "Pause", 0, 0, 0x0003, 0},
}};

// Catches missing rows as well as swapped ones: the array's size is fixed by kNamedKeyCount, and
// rows left out at the end are zero-filled, so their key reads kNone at a place other than 0.
constexpr bool EveryRowInItsPlace() {
  for (size_t place = 0; place < kPcKeys.size(); ++place) {
    if (static_cast<size_t>(kPcKeys[place].key) != place) return false;
  }
  return true;
}
// CodesOf trusts the order without looking at the row's key. With the F1 and F2 rows swapped, F1
// would silently give 0x3C00, so a new enumerator needs its row at the same position.
static_assert(EveryRowInItsPlace(), "kPcKeys must list the named keys in the order of NamedKey");

// There is no range check, so `key` must be a declared enumerator. kNone is valid and finds the
// empty row 0.
const PcKeyCodes& CodesOf(NamedKey key) { return kPcKeys[static_cast<size_t>(key)]; }

}  // namespace

// Shift+F1 reads 0x5400: the low byte is 0, so the result is ExtendedKey(0x54). Shift+A reads
// 0x1E41 and becomes CharacterKey(0x41).
std::optional<PcKey> PcKeyFor(KeyPress press) {
  const PcKeyCodes& codes = CodesOf(press.key);
  const KeyModifiers& held = press.modifiers;
  // The chosen column is final, with no fallback to another: Ctrl+Shift+1 reads with_ctrl, which
  // is 0, and gives nothing although Shift+1 types '!'.
  const uint16_t word = held.alt     ? codes.with_alt
                        : held.ctrl  ? codes.with_ctrl
                        : held.shift ? codes.with_shift
                                     : codes.plain;
  // The whole word is tested, not its low byte, because Ctrl+2 is 0x0300 and must still come out
  // as ExtendedKey(3).
  if (word == 0) return std::nullopt;
  const uint8_t character = static_cast<uint8_t>(word & 0xFF);
  // The scan code is dropped once there is a character, so both Enter keys, each 0x1C0D, give the
  // same key.
  if (character != 0) return CharacterKey(character);
  return ExtendedKey(static_cast<uint8_t>(word >> 8));
}

KeyPress KeyPressForCharacter(char character) {
  const auto byte = static_cast<unsigned char>(character);
  // Keeps out 0, which would match the kNone row at once, and control characters such as 9 and 13,
  // which the Tab and Enter rows would otherwise answer.
  if (byte < 0x20 || byte > 0x7E) return {};
  // Rows in order, so a character on both the main keys and the keypad ('*', '+', '-', '/') is the main key's.
  for (const PcKeyCodes& codes : kPcKeys) {
    // The plain word goes first so that a character found in both columns needs no Shift, as with
    // Space, 0x3920 in each.
    if ((codes.plain & 0xFF) == byte) return KeyPress{codes.key, {}};
    // '5' never gets as far as keypad 5's shifted 0x4C35, since the Digit5 row comes earlier with
    // 0x0635.
    if ((codes.with_shift & 0xFF) == byte) return KeyPress{codes.key, {true, false, false}};
  }
  return {};
}

// The pointer is to a string literal, so it stays valid and the caller must not free it.
const char* NamedKeyName(NamedKey key) { return CodesOf(key).name; }

}  // namespace platform
