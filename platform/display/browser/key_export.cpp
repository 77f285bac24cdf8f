// The key table as the page calls it from its keydown handler, so that it
// knows at once whether the press is the program's (and keeps it from the
// browser) or the browser's.
#include <emscripten.h>

#include "platform/display/browser/dom_key_translation.h"

// The PC key for a KeyboardEvent as character | scan code << 8, or -1 when it is none.
extern "C" EMSCRIPTEN_KEEPALIVE int dazzle_translate_key(const char* code, const char* key, int modifiers) {
  const std::optional<platform::PcKey> pc_key = platform::TranslateDomKey(platform::DomKeyPress{code, key, modifiers});
  if (!pc_key) return -1;
  return pc_key->character | (pc_key->scan_code << 8);
}
