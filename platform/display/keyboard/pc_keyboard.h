// The PC keyboard as its BIOS delivers keys: the code of every named key alone
// and with Shift, Ctrl or Alt, and the key that types each ASCII character.
// Every display's key translator ends here, so all displays give the same keys.
#pragma once

#include <optional>

#include "platform/display/keyboard/named_key.h"
#include "platform/display/pc_key.h"

namespace platform {

// The key the PC keyboard gives for `press` (Alt wins over Ctrl, Ctrl over Shift), or nothing where it has no code.
std::optional<PcKey> PcKeyFor(KeyPress press);

// The key, and Shift if needed, that types the printable ASCII `character` on a US keyboard; kNone for other bytes.
KeyPress KeyPressForCharacter(char character);

// The key's name as the W3C UI Events' KeyboardEvent.code spells it ("KeyA", "ArrowUp", "Numpad5"); "" for kNone.
const char* NamedKeyName(NamedKey key);

}  // namespace platform
