// UTF-8: a code point encoded, and strict decoding one character at a time of
// bytes that may still be arriving (a terminal's reads cut characters apart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class Utf8Status : uint8_t {
  kCharacter,   // `code_point` was read from `length` bytes
  kInvalid,     // the first `length` bytes hold no character: a stray or wrong byte, an overlong form, a surrogate,
                // a code point beyond U+10FFFF, or a character cut short; the bytes after them are read anew
  kIncomplete,  // the bytes end inside a character that the next bytes may finish
};

struct Utf8Read {
  Utf8Status status = Utf8Status::kIncomplete;
  char32_t code_point = 0;
  size_t length = 0;
};

// Reads the character at the front of `bytes`; with `end_of_input`, one cut short is kInvalid, not kIncomplete.
Utf8Read ReadUtf8Character(std::string_view bytes, bool end_of_input);

// Appends `code_point` encoded as UTF-8.
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace platform
