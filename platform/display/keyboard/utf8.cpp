// UTF-8 by the well-formed byte sequences of the Unicode standard (its table
// 3-7): each invalid stretch is the longest start of a sequence that is wrong.
#include "platform/display/keyboard/utf8.h"

namespace platform {
namespace {

// The bytes a character may continue with at `position` (1 to 3) after `lead`.
bool ContinuesCharacter(unsigned char lead, size_t position, unsigned char byte) {
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
  if (position == 1) {
    // Narrower second bytes rule out overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
  }
  return byte >= lowest && byte <= highest;
}

}  // namespace

Utf8Read ReadUtf8Character(std::string_view bytes, bool end_of_input) {
  if (bytes.empty()) return Utf8Read{end_of_input ? Utf8Status::kInvalid : Utf8Status::kIncomplete, 0, 0};
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return Utf8Read{Utf8Status::kCharacter, lead, 1};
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
    return Utf8Read{Utf8Status::kInvalid, 0, 1};  // a continuation byte, C0 and C1 (always overlong), F5 to FF
  }
  for (size_t position = 1; position < length; ++position) {
    if (position >= bytes.size()) {
      return Utf8Read{end_of_input ? Utf8Status::kInvalid : Utf8Status::kIncomplete, 0, position};
    }
    const auto byte = static_cast<unsigned char>(bytes[position]);
    if (!ContinuesCharacter(lead, position, byte)) return Utf8Read{Utf8Status::kInvalid, 0, position};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return Utf8Read{Utf8Status::kCharacter, code_point, length};
}

void AppendUtf8(char32_t code_point, std::string& out) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace platform
