// SDL keyboard events as the PC keyboard's keys: characters from text input,
// control keys and Ctrl+letter from key presses, and 0 plus the PC scan code
// for keys without a character, all from one table.
#pragma once

#include <SDL.h>

#include "platform/display/pc_key.h"

namespace platform {

// Scan codes of one key without a character, by the modifier held.
struct ExtendedKeyCodes {
  SDL_Keycode key;
  uint8_t plain;
  uint8_t with_shift;
  uint8_t with_ctrl;
  uint8_t with_alt;
};

// The extended key of `key` held with `modifiers`, or nothing (scan code 0) when `key` has none.
uint8_t ExtendedScanCode(SDL_Keycode key, Uint16 modifiers);

// The code page 437 character for a Unicode code point, or 0 when it has none.
uint8_t CodePage437Character(uint32_t code_point);

enum class KeyEventOutcome {
  kNothing,       // no key (a release, a modifier alone, text that belongs to an Alt or Ctrl key)
  kKeys,          // keys were appended
  kCloseRequest,  // the user asked the window to close (Alt+F4)
};

class KeyTranslator {
 public:
  // Appends the PC keys that `event` stands for to `keys`.
  KeyEventOutcome Translate(const SDL_Event& event, KeyQueue& keys);

 private:
  KeyEventOutcome TranslateKeyDown(const SDL_KeyboardEvent& event, KeyQueue& keys);
  KeyEventOutcome TranslateText(const char* utf8, KeyQueue& keys);

  // Text that follows a key pressed with Alt or Ctrl is that key's, already delivered.
  bool text_belongs_to_modified_key_ = false;
};

}  // namespace platform
