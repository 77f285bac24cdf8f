// SDL's key codes as named keys: SDL names the keys that type a character by
// that character, the others by these tables.
#include "platform/display/window/key_translation.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/keyboard/pc_keyboard.h"
#include "platform/display/keyboard/utf8.h"

namespace platform {
namespace {

struct SdlKeyName {
  SDL_Keycode sdl_key;
  NamedKey key;
};

constexpr std::array<SdlKeyName, 32> kSdlKeys = {{
    {SDLK_RETURN, NamedKey::kEnter},
    {SDLK_ESCAPE, NamedKey::kEscape},
    {SDLK_BACKSPACE, NamedKey::kBackspace},
    {SDLK_TAB, NamedKey::kTab},
    {SDLK_DELETE, NamedKey::kDelete},
    {SDLK_F1, NamedKey::kF1},
    {SDLK_F2, NamedKey::kF2},
    {SDLK_F3, NamedKey::kF3},
    {SDLK_F4, NamedKey::kF4},
    {SDLK_F5, NamedKey::kF5},
    {SDLK_F6, NamedKey::kF6},
    {SDLK_F7, NamedKey::kF7},
    {SDLK_F8, NamedKey::kF8},
    {SDLK_F9, NamedKey::kF9},
    {SDLK_F10, NamedKey::kF10},
    {SDLK_F11, NamedKey::kF11},
    {SDLK_F12, NamedKey::kF12},
    {SDLK_INSERT, NamedKey::kInsert},
    {SDLK_HOME, NamedKey::kHome},
    {SDLK_END, NamedKey::kEnd},
    {SDLK_PAGEUP, NamedKey::kPageUp},
    {SDLK_PAGEDOWN, NamedKey::kPageDown},
    {SDLK_UP, NamedKey::kUp},
    {SDLK_DOWN, NamedKey::kDown},
    {SDLK_LEFT, NamedKey::kLeft},
    {SDLK_RIGHT, NamedKey::kRight},
    {SDLK_KP_ENTER, NamedKey::kKeypadEnter},
    {SDLK_KP_MULTIPLY, NamedKey::kKeypadMultiply},
    {SDLK_KP_MINUS, NamedKey::kKeypadMinus},
    {SDLK_KP_PLUS, NamedKey::kKeypadPlus},
    {SDLK_KP_DIVIDE, NamedKey::kKeypadDivide},
    {SDLK_PAUSE, NamedKey::kPause},
}};

// The keypad's keys that type digits with Num Lock on and are these keys with it off.
constexpr std::array<SdlKeyName, 11> kKeypadDigitKeys = {{
    {SDLK_KP_7, NamedKey::kHome},
    {SDLK_KP_8, NamedKey::kUp},
    {SDLK_KP_9, NamedKey::kPageUp},
    {SDLK_KP_4, NamedKey::kLeft},
    {SDLK_KP_5, NamedKey::kKeypad5},
    {SDLK_KP_6, NamedKey::kRight},
    {SDLK_KP_1, NamedKey::kEnd},
    {SDLK_KP_2, NamedKey::kDown},
    {SDLK_KP_3, NamedKey::kPageDown},
    {SDLK_KP_0, NamedKey::kInsert},
    {SDLK_KP_PERIOD, NamedKey::kDelete},
}};

bool IsPrintable(uint8_t character) { return character >= 0x20 && character < 0x7F; }

}  // namespace

KeyPress KeyPressForSdlKey(SDL_Keycode sdl_key, Uint16 modifiers) {
  const KeyModifiers held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0};
  for (const SdlKeyName& entry : kKeypadDigitKeys) {
    if (entry.sdl_key != sdl_key) continue;
    // As the PC keyboard reads them: Alt starts a character typed by its number (not done here), Ctrl gives the
    // navigation key's Ctrl code, and otherwise Shift turns Num Lock round.
    if (held.alt) return KeyPress{};
    if (held.ctrl) return KeyPress{entry.key, KeyModifiers{false, true, false}};
    const bool types_digits = ((modifiers & KMOD_NUM) != 0) != held.shift;
    return types_digits ? KeyPress{} : KeyPress{entry.key, {}};
  }
  for (const SdlKeyName& entry : kSdlKeys) {
    if (entry.sdl_key == sdl_key) return KeyPress{entry.key, held};
  }
  // SDL names a key that types a character by the character it types without Shift.
  if (sdl_key >= 0x20 && sdl_key < 0x7F) return KeyPress{KeyPressForCharacter(static_cast<char>(sdl_key)).key, held};
  return KeyPress{};
}

KeyEventOutcome KeyTranslator::Translate(const SDL_Event& event, KeyQueue& keys) {
  if (event.type == SDL_KEYDOWN) return TranslateKeyDown(event.key, keys);
  if (event.type == SDL_TEXTINPUT) return TranslateText(event.text.text, keys);
  return KeyEventOutcome::kNothing;
}

KeyEventOutcome KeyTranslator::TranslateKeyDown(const SDL_KeyboardEvent& event, KeyQueue& keys) {
  const Uint16 modifiers = event.keysym.mod;
  const bool alt_or_ctrl = (modifiers & (KMOD_ALT | KMOD_CTRL)) != 0;
  text_belongs_to_modified_key_ = alt_or_ctrl;
  const KeyPress press = KeyPressForSdlKey(event.keysym.sym, modifiers);
  if (press.key == NamedKey::kF4 && press.modifiers.alt) return KeyEventOutcome::kCloseRequest;
  const std::optional<PcKey> key = PcKeyFor(press);
  if (!key) return KeyEventOutcome::kNothing;
  // A printable character comes again as text, which knows the keyboard's layout.
  if (!alt_or_ctrl && IsPrintable(key->character)) return KeyEventOutcome::kNothing;
  keys.push_back(*key);
  return KeyEventOutcome::kKeys;
}

KeyEventOutcome KeyTranslator::TranslateText(const char* utf8, KeyQueue& keys) {
  if (text_belongs_to_modified_key_) return KeyEventOutcome::kNothing;
  KeyEventOutcome outcome = KeyEventOutcome::kNothing;
  std::string_view text(utf8);
  while (!text.empty()) {
    const Utf8Read read = ReadUtf8Character(text, true);
    text.remove_prefix(read.length);
    if (read.status != Utf8Status::kCharacter) continue;
    if (const std::optional<uint8_t> character = PcCharacterForTypedCodePoint(read.code_point)) {
      keys.push_back(CharacterKey(*character));
      outcome = KeyEventOutcome::kKeys;
    }
  }
  return outcome;
}

}  // namespace platform
