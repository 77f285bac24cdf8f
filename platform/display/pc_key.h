// A key as the PC keyboard delivered it: its character, or character 0 and
// the keyboard scan code for keys that have none (function keys, arrows, Alt).
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

struct PcKey {
  uint8_t character = 0;
  uint8_t scan_code = 0;
  bool operator==(const PcKey& other) const {
    return character == other.character && scan_code == other.scan_code;
  }
};

// Keys typed and not yet read, oldest first.
using KeyQueue = std::deque<PcKey>;

// A key with a character.
inline PcKey CharacterKey(uint8_t character) { return PcKey{character, 0}; }
// A key without a character: 0 and then its scan code.
inline PcKey ExtendedKey(uint8_t scan_code) { return PcKey{0, scan_code}; }

}  // namespace platform
