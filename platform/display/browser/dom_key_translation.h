// A browser's key press (KeyboardEvent.code, .key and the modifiers held) as
// the PC keyboard's key: a character, or 0 and the scan code for keys
// without one, by the shared PC keyboard. Plain C++, tested natively.
#pragma once

#include <optional>
#include <string_view>

#include "platform/display/pc_key.h"

namespace platform {

// Modifier bits as the page passes them.
enum DomModifier : int {
  kDomShift = 1,
  kDomCtrl = 2,
  kDomAlt = 4,
  kDomMeta = 8,
};

struct DomKeyPress {
  std::string_view code;  // the physical key, e.g. "KeyN", "Digit1", "F5", "Numpad7"
  std::string_view key;   // what it types or names on the current layout, e.g. "n", "N", "Home", "Enter"
  int modifiers = 0;      // DomModifier bits
};

// The PC key for `press`, or nothing when it is no key of the PC (a modifier alone, a dead key, a key the PC lacks).
std::optional<PcKey> TranslateDomKey(const DomKeyPress& press);

}  // namespace platform
