// The PC keyboard's codes for SDL's keys.
#include "platform/display/window/key_translation.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<ExtendedKeyCodes, 24> kExtendedKeys = {{
    {SDLK_F1, 0x3B, 0x54, 0x5E, 0x68},     {SDLK_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDLK_F3, 0x3D, 0x56, 0x60, 0x6A},     {SDLK_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDLK_F5, 0x3F, 0x58, 0x62, 0x6C},     {SDLK_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDLK_F7, 0x41, 0x5A, 0x64, 0x6E},     {SDLK_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDLK_F9, 0x43, 0x5C, 0x66, 0x70},     {SDLK_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDLK_F11, 0x85, 0x87, 0x89, 0x8B},    {SDLK_F12, 0x86, 0x88, 0x8A, 0x8C},
    {SDLK_HOME, 0x47, 0x47, 0x77, 0x97},   {SDLK_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDLK_PAGEUP, 0x49, 0x49, 0x84, 0x99}, {SDLK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDLK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},  {SDLK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDLK_DOWN, 0x50, 0x50, 0x91, 0xA0},   {SDLK_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDLK_INSERT, 0x52, 0x52, 0x92, 0xA2}, {SDLK_DELETE, 0x53, 0x53, 0x93, 0xA3},
    {SDLK_TAB, 0, 0x0F, 0x94, 0xA5},  // plain Tab has a character
    {SDLK_ESCAPE, 0, 0, 0, 0x01},     // Esc has a character but with Alt
}};

// The keypad's navigation keys while Num Lock is off.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> kKeypadNavigation = {{
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

// Alt+letter gives the scan code of the letter's key on the PC keyboard.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Code points of code page 437's characters 128 to 255.
constexpr std::array<uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool AltHeld(Uint16 modifiers) { return (modifiers & KMOD_ALT) != 0; }
bool CtrlHeld(Uint16 modifiers) { return (modifiers & KMOD_CTRL) != 0; }
bool ShiftHeld(Uint16 modifiers) { return (modifiers & KMOD_SHIFT) != 0; }

SDL_Keycode WithoutNumLock(SDL_Keycode key, Uint16 modifiers) {
  if (modifiers & KMOD_NUM) return key;
  for (const auto& [keypad, navigation] : kKeypadNavigation) {
    if (keypad == key) return navigation;
  }
  return key;
}

// Reads one code point from UTF-8 text and moves past it; 0 at the end.
uint32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text;
  if (lead == 0) return 0;
  int length = 1;
  uint32_t code_point = lead;
  if (lead >= 0xF0) {
    length = 4;
    code_point = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
  }
  ++text;
  for (int follow = 1; follow < length; ++follow) {
    if ((*text & 0xC0) != 0x80) return 0xFFFD;
    code_point = (code_point << 6) | (*text & 0x3F);
    ++text;
  }
  return code_point;
}

}  // namespace

uint8_t ExtendedScanCode(SDL_Keycode key, Uint16 modifiers) {
  key = WithoutNumLock(key, modifiers);
  for (const ExtendedKeyCodes& codes : kExtendedKeys) {
    if (codes.key != key) continue;
    if (AltHeld(modifiers)) return codes.with_alt;
    if (CtrlHeld(modifiers)) return codes.with_ctrl;
    if (ShiftHeld(modifiers)) return codes.with_shift;
    return codes.plain;
  }
  if (AltHeld(modifiers)) {
    if (key >= SDLK_a && key <= SDLK_z) return kLetterScanCodes[key - SDLK_a];
    if (key >= SDLK_1 && key <= SDLK_9) return static_cast<uint8_t>(0x78 + (key - SDLK_1));
    if (key == SDLK_0) return 0x81;
    if (key == SDLK_MINUS) return 0x82;
    if (key == SDLK_EQUALS) return 0x83;
  }
  return 0;
}

uint8_t CodePage437Character(uint32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  for (size_t place = 0; place < kUpperHalf.size(); ++place) {
    if (kUpperHalf[place] == code_point) return static_cast<uint8_t>(0x80 + place);
  }
  return 0;
}

KeyEventOutcome KeyTranslator::Translate(const SDL_Event& event, KeyQueue& keys) {
  if (event.type == SDL_KEYDOWN) return TranslateKeyDown(event.key, keys);
  if (event.type == SDL_TEXTINPUT) return TranslateText(event.text.text, keys);
  return KeyEventOutcome::kNothing;
}

KeyEventOutcome KeyTranslator::TranslateKeyDown(const SDL_KeyboardEvent& event, KeyQueue& keys) {
  const SDL_Keycode key = event.keysym.sym;
  const Uint16 modifiers = event.keysym.mod;
  text_belongs_to_modified_key_ = AltHeld(modifiers) || CtrlHeld(modifiers);
  if (key == SDLK_F4 && AltHeld(modifiers)) return KeyEventOutcome::kCloseRequest;

  if (const uint8_t scan_code = ExtendedScanCode(key, modifiers); scan_code != 0) {
    keys.push_back(ExtendedKey(scan_code));
    return KeyEventOutcome::kKeys;
  }
  uint8_t character = 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      character = CtrlHeld(modifiers) ? 10 : 13;
      break;
    case SDLK_ESCAPE:
      character = 27;
      break;
    case SDLK_BACKSPACE:
      character = CtrlHeld(modifiers) ? 127 : 8;
      break;
    case SDLK_TAB:
      character = 9;
      break;
    case SDLK_PAUSE:
      // Ctrl+Break arrives as Ctrl+Pause.
      if (CtrlHeld(modifiers)) character = 3;
      break;
    default:
      if (CtrlHeld(modifiers) && !AltHeld(modifiers) && key >= SDLK_a && key <= SDLK_z) {
        character = static_cast<uint8_t>(key - SDLK_a + 1);
      }
      break;
  }
  if (character == 0) return KeyEventOutcome::kNothing;
  keys.push_back(CharacterKey(character));
  return KeyEventOutcome::kKeys;
}

KeyEventOutcome KeyTranslator::TranslateText(const char* utf8, KeyQueue& keys) {
  if (text_belongs_to_modified_key_) return KeyEventOutcome::kNothing;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
  KeyEventOutcome outcome = KeyEventOutcome::kNothing;
  while (const uint32_t code_point = NextCodePoint(text)) {
    const uint8_t character = CodePage437Character(code_point);
    if (character == 0) continue;
    keys.push_back(CharacterKey(character));
    outcome = KeyEventOutcome::kKeys;
  }
  return outcome;
}

}  // namespace platform
