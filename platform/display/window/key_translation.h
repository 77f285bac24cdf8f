// SDL keyboard events as the PC keyboard's keys: characters from text input,
// and from key presses the named key with its modifiers, whose code the PC
// keyboard module gives.
#pragma once

#include <SDL.h>

#include "platform/display/keyboard/named_key.h"
#include "platform/display/pc_key.h"

namespace platform {

// The named key and modifiers that SDL's `key` held with `modifiers` stands for; kNone for keys the PC keyboard
// lacks, for keypad digits with Alt, and for keypad digits that type digits (their text brings them).
KeyPress KeyPressForSdlKey(SDL_Keycode key, Uint16 modifiers);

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
