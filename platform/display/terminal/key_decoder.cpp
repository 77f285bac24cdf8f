// The key tables and the parser that looks sequences up in them. Scan codes
// and their Shift, Ctrl and Alt variants are those of the PC keyboard BIOS.
#include "platform/display/terminal/key_decoder.h"

#include <array>

#include "platform/display/terminal/code_page_437.h"

namespace platform {
namespace {

enum class NamedKey {
  kNone,
  kUp,
  kDown,
  kRight,
  kLeft,
  kCentre,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

// The scan codes of a key alone and with each modifier; Alt wins over Ctrl, Ctrl over Shift.
struct ScanCodes {
  NamedKey key;
  uint8_t plain, with_shift, with_ctrl, with_alt;
};

constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {NamedKey::kUp, 0x48, 0x48, 0x8D, 0x98},       {NamedKey::kDown, 0x50, 0x50, 0x91, 0xA0},
    {NamedKey::kRight, 0x4D, 0x4D, 0x74, 0x9D},    {NamedKey::kLeft, 0x4B, 0x4B, 0x73, 0x9B},
    {NamedKey::kCentre, 0x4C, 0x4C, 0x8F, 0x4C},   {NamedKey::kHome, 0x47, 0x47, 0x77, 0x97},
    {NamedKey::kEnd, 0x4F, 0x4F, 0x75, 0x9F},      {NamedKey::kPageUp, 0x49, 0x49, 0x84, 0x99},
    {NamedKey::kPageDown, 0x51, 0x51, 0x76, 0xA1}, {NamedKey::kInsert, 0x52, 0x52, 0x92, 0xA2},
    {NamedKey::kDelete, 0x53, 0x53, 0x93, 0xA3},   {NamedKey::kF1, 0x3B, 0x54, 0x5E, 0x68},
    {NamedKey::kF2, 0x3C, 0x55, 0x5F, 0x69},       {NamedKey::kF3, 0x3D, 0x56, 0x60, 0x6A},
    {NamedKey::kF4, 0x3E, 0x57, 0x61, 0x6B},       {NamedKey::kF5, 0x3F, 0x58, 0x62, 0x6C},
    {NamedKey::kF6, 0x40, 0x59, 0x63, 0x6D},       {NamedKey::kF7, 0x41, 0x5A, 0x64, 0x6E},
    {NamedKey::kF8, 0x42, 0x5B, 0x65, 0x6F},       {NamedKey::kF9, 0x43, 0x5C, 0x66, 0x70},
    {NamedKey::kF10, 0x44, 0x5D, 0x67, 0x71},      {NamedKey::kF11, 0x85, 0x87, 0x89, 0x8B},
    {NamedKey::kF12, 0x86, 0x88, 0x8A, 0x8C},
}};

// Keys named by the final letter of "ESC [ ... letter" and "ESC O letter".
struct FinalLetter {
  char letter;
  NamedKey key;
};
constexpr std::array<FinalLetter, 12> kFinalLetters = {{
    {'A', NamedKey::kUp},
    {'B', NamedKey::kDown},
    {'C', NamedKey::kRight},
    {'D', NamedKey::kLeft},
    {'E', NamedKey::kCentre},
    {'G', NamedKey::kCentre},
    {'H', NamedKey::kHome},
    {'F', NamedKey::kEnd},
    {'P', NamedKey::kF1},
    {'Q', NamedKey::kF2},
    {'R', NamedKey::kF3},
    {'S', NamedKey::kF4},
}};

// Keys named by the number of "ESC [ number ~" (also rxvt's $, ^ and @ endings).
struct TildeNumber {
  int number;
  NamedKey key;
};
constexpr std::array<TildeNumber, 20> kTildeNumbers = {{
    {1, NamedKey::kHome},   {2, NamedKey::kInsert},   {3, NamedKey::kDelete}, {4, NamedKey::kEnd},
    {5, NamedKey::kPageUp}, {6, NamedKey::kPageDown}, {7, NamedKey::kHome},   {8, NamedKey::kEnd},
    {11, NamedKey::kF1},    {12, NamedKey::kF2},      {13, NamedKey::kF3},    {14, NamedKey::kF4},
    {15, NamedKey::kF5},    {17, NamedKey::kF6},      {18, NamedKey::kF7},    {19, NamedKey::kF8},
    {20, NamedKey::kF9},    {21, NamedKey::kF10},     {23, NamedKey::kF11},   {24, NamedKey::kF12},
}};

// The Linux console's function keys: "ESC [ [ letter".
constexpr std::array<FinalLetter, 5> kLinuxConsoleLetters = {{
    {'A', NamedKey::kF1},
    {'B', NamedKey::kF2},
    {'C', NamedKey::kF3},
    {'D', NamedKey::kF4},
    {'E', NamedKey::kF5},
}};

// Scan codes of the keys that give Alt plus a character when typed after ESC.
struct AltCharacter {
  char character;
  uint8_t scan_code;
};
constexpr std::array<AltCharacter, 52> kAltCharacters = {{
    {'1', 0x78},  {'2', 0x79},  {'3', 0x7A},  {'4', 0x7B},    {'5', 0x7C},  {'6', 0x7D}, {'7', 0x7E}, {'8', 0x7F},
    {'9', 0x80},  {'0', 0x81},  {'-', 0x82},  {'=', 0x83},    {'q', 0x10},  {'w', 0x11}, {'e', 0x12}, {'r', 0x13},
    {'t', 0x14},  {'y', 0x15},  {'u', 0x16},  {'i', 0x17},    {'o', 0x18},  {'p', 0x19}, {'[', 0x1A}, {']', 0x1B},
    {'a', 0x1E},  {'s', 0x1F},  {'d', 0x20},  {'f', 0x21},    {'g', 0x22},  {'h', 0x23}, {'j', 0x24}, {'k', 0x25},
    {'l', 0x26},  {';', 0x27},  {'\'', 0x28}, {'`', 0x29},    {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E},
    {'v', 0x2F},  {'b', 0x30},  {'n', 0x31},  {'m', 0x32},    {',', 0x33},  {'.', 0x34}, {'/', 0x35}, {'\x7f', 0x0E},
    {'\b', 0x0E}, {'\r', 0x1C}, {'\t', 0xA5}, {'\x1b', 0x01},
}};

constexpr char kEscape = '\x1b';
constexpr PcKey kShiftTab{0, 0x0F};

bool IsCsiParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsCsiIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsCsiFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// The xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8) applied to a named key.
PcKey WithModifier(NamedKey key, int modifier) {
  for (const ScanCodes& codes : kScanCodes) {
    if (codes.key != key) continue;
    const int bits = modifier > 1 ? modifier - 1 : 0;
    if (bits & (2 | 8)) return ExtendedKey(codes.with_alt);
    if (bits & 4) return ExtendedKey(codes.with_ctrl);
    if (bits & 1) return ExtendedKey(codes.with_shift);
    return ExtendedKey(codes.plain);
  }
  return kUnknownKey;
}

template <typename Table>
NamedKey LookUpLetter(const Table& table, char letter) {
  for (const FinalLetter& entry : table) {
    if (entry.letter == letter) return entry.key;
  }
  return NamedKey::kNone;
}

NamedKey LookUpTildeNumber(int number) {
  for (const TildeNumber& entry : kTildeNumbers) {
    if (entry.number == number) return entry.key;
  }
  return NamedKey::kNone;
}

KeyParse Key(size_t consumed, PcKey key) { return KeyParse{consumed, true, key}; }
KeyParse Dropped(size_t consumed) { return KeyParse{consumed, false, PcKey{}}; }
KeyParse NeedMore() { return KeyParse{}; }

// "ESC [ parameters final": numbers separated by ';', the first the key, the second the modifier.
KeyParse ParseControlSequence(std::string_view bytes, bool no_more_coming) {
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return no_more_coming ? Key(3, kUnknownKey) : NeedMore();
    const NamedKey key = LookUpLetter(kLinuxConsoleLetters, bytes[3]);
    return Key(4, key == NamedKey::kNone ? kUnknownKey : WithModifier(key, 1));
  }
  size_t end = 2;
  while (end < bytes.size() && IsCsiParameter(static_cast<unsigned char>(bytes[end]))) ++end;
  // rxvt ends shifted keys with '$', which is otherwise an intermediate byte.
  const bool rxvt_shifted = end < bytes.size() && bytes[end] == '$';
  while (!rxvt_shifted && end < bytes.size() && IsCsiIntermediate(static_cast<unsigned char>(bytes[end]))) ++end;
  if (end == bytes.size()) {
    if (!no_more_coming) return NeedMore();
    if (end == 2) return Key(2, ExtendedKey(0x1A));  // ESC and '[' alone: Alt+[
    return Key(end, kUnknownKey);
  }
  const char final_byte = bytes[end];
  if (!rxvt_shifted && !IsCsiFinal(static_cast<unsigned char>(final_byte))) return Key(end, kUnknownKey);
  const size_t consumed = end + 1;

  int numbers[2] = {-1, -1};
  int count = 0;
  for (size_t at = 2; at < end; ++at) {
    const char byte = bytes[at];
    if (byte >= '0' && byte <= '9') {
      if (count == 0) count = 1;
      if (count > 2) continue;
      int& number = numbers[count - 1];
      number = (number < 0 ? 0 : number) * 10 + (byte - '0');
      if (number > 9999) return Key(consumed, kUnknownKey);
    } else if (byte == ';') {
      if (count == 0) count = 1;
      ++count;
    } else {
      return Key(consumed, kUnknownKey);  // private markers and intermediates: reports, not keys
    }
  }
  if (count > 2) return Key(consumed, kUnknownKey);
  const int first = numbers[0] < 0 ? 1 : numbers[0];
  const int modifier = numbers[1] < 0 ? 1 : numbers[1];

  if (final_byte == 'Z' && count <= 1) return Key(consumed, kShiftTab);
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    const NamedKey key = LookUpTildeNumber(first);
    if (key == NamedKey::kNone) return Key(consumed, kUnknownKey);
    int rxvt_modifier = modifier;
    if (final_byte == '$') rxvt_modifier = 2;
    if (final_byte == '^') rxvt_modifier = 5;
    if (final_byte == '@') rxvt_modifier = 6;
    return Key(consumed, WithModifier(key, rxvt_modifier));
  }
  const NamedKey key = LookUpLetter(kFinalLetters, final_byte);
  if (key == NamedKey::kNone || first != 1) return Key(consumed, kUnknownKey);
  return Key(consumed, WithModifier(key, modifier));
}

// "ESC O letter", with an optional modifier digit before the letter.
KeyParse ParseSingleShift(std::string_view bytes, bool no_more_coming) {
  size_t at = 2;
  int modifier = 1;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    modifier = bytes[at] - '0';
    ++at;
  }
  if (at == bytes.size()) {
    if (!no_more_coming) return NeedMore();
    return at == 2 ? Key(2, ExtendedKey(0x18)) : Key(at, kUnknownKey);  // ESC and 'O' alone: Alt+O
  }
  if (bytes[at] == 'M') return Key(at + 1, CharacterKey('\r'));  // Enter on the keypad
  const NamedKey key = LookUpLetter(kFinalLetters, bytes[at]);
  if (key == NamedKey::kNone) return Key(at + 1, kUnknownKey);
  return Key(at + 1, WithModifier(key, modifier));
}

KeyParse ParseAltCharacter(char character) {
  char lowered = character;
  if (lowered >= 'A' && lowered <= 'Z') lowered = static_cast<char>(lowered - 'A' + 'a');
  for (const AltCharacter& entry : kAltCharacters) {
    if (entry.character == lowered) return Key(2, ExtendedKey(entry.scan_code));
  }
  return Key(2, kUnknownKey);
}

KeyParse ParseEscape(std::string_view bytes, bool no_more_coming) {
  if (bytes.size() == 1) return no_more_coming ? Key(1, CharacterKey(27)) : NeedMore();
  const char second = bytes[1];
  if (second == '[') return ParseControlSequence(bytes, no_more_coming);
  if (second == 'O') return ParseSingleShift(bytes, no_more_coming);
  if (second == kEscape && bytes.size() >= 3 && (bytes[2] == '[' || bytes[2] == 'O')) {
    // ESC before a whole sequence: that key with Alt, as some terminals send it.
    const KeyParse inner = ParseEscape(bytes.substr(1), no_more_coming);
    if (inner.consumed == 0) return inner;
    PcKey key = inner.key;
    for (const ScanCodes& codes : kScanCodes) {
      if (inner.key.character == 0 && inner.key.scan_code == codes.plain) key = ExtendedKey(codes.with_alt);
    }
    return Key(inner.consumed + 1, key);
  }
  if (second == kEscape && bytes.size() == 2 && !no_more_coming) return NeedMore();
  return ParseAltCharacter(second);
}

// One UTF-8 character: kept when the PC code page has it, else dropped.
KeyParse ParseUtf8(std::string_view bytes, bool no_more_coming) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return Dropped(1);
  }
  for (size_t at = 1; at < length; ++at) {
    if (at >= bytes.size()) return no_more_coming ? Dropped(at) : NeedMore();
    const unsigned char continuation = static_cast<unsigned char>(bytes[at]);
    if ((continuation & 0xC0) != 0x80) return Dropped(at);
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  const int pc_character = PcCharacterForUnicode(code_point);
  if (pc_character < 0) return Dropped(length);
  return Key(length, CharacterKey(static_cast<uint8_t>(pc_character)));
}

}  // namespace

KeyParse ParseOneKey(std::string_view bytes, bool no_more_coming) {
  if (bytes.empty()) return NeedMore();
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1B) return ParseEscape(bytes, no_more_coming);
  if (first == 0x7F) return Key(1, CharacterKey(8));    // Backspace
  if (first == 0x00) return Key(1, ExtendedKey(0x03));  // Ctrl+2 (Ctrl+@)
  if (first >= 0x80) return ParseUtf8(bytes, no_more_coming);
  return Key(1, CharacterKey(first));  // characters and Ctrl+letter as the PC gives them
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ns) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_feed_ns_ = now_ns;
}

void KeyDecoder::Decode(int64_t now_ns, KeyQueue& keys) {
  const bool no_more_coming = now_ns - last_feed_ns_ >= kSequenceWaitNs;
  size_t at = 0;
  while (at < pending_.size()) {
    const KeyParse parse = ParseOneKey(std::string_view(pending_).substr(at), no_more_coming);
    if (parse.consumed == 0) break;
    if (parse.has_key) keys.push_back(parse.key);
    at += parse.consumed;
  }
  pending_.erase(0, at);
}

int64_t KeyDecoder::PendingDeadlineNs() const { return pending_.empty() ? -1 : last_feed_ns_ + kSequenceWaitNs; }

}  // namespace platform
