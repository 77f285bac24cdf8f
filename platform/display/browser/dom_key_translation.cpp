// The browser's key names as the PC keyboard's named keys. The codes
// themselves come from the shared PC keyboard module, whose key names are the
// browser's KeyboardEvent.code names.
#include "platform/display/browser/dom_key_translation.h"

#include <cstdint>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/keyboard/pc_keyboard.h"
#include "platform/display/keyboard/utf8.h"

namespace platform {
namespace {

bool Held(const DomKeyPress& press, DomModifier modifier) { return (press.modifiers & modifier) != 0; }

// The one character a .key types, or 0 when it names a key ("Enter", "ArrowUp", "Dead", "Shift").
char32_t TypedCodePoint(std::string_view key) {
  const Utf8Read read = ReadUtf8Character(key, true);
  if (read.status != Utf8Status::kCharacter || read.length != key.size() || read.code_point < 0x20) return 0;
  return read.code_point;
}

bool IsAsciiLetterOrDigit(char32_t character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9');
}

NamedKey KeyNamed(std::string_view name) {
  for (int place = 1; place < kNamedKeyCount; ++place) {
    const auto key = static_cast<NamedKey>(place);
    if (name == NamedKeyName(key)) return key;
  }
  return NamedKey::kNone;
}

// Which PC key was pressed: a key .key names (so the keypad with Num Lock off is its navigation key), the key that
// types the character on the US layout (so combinations follow the layout's letters), else the physical key.
NamedKey NamedKeyOf(const DomKeyPress& press, char32_t typed) {
  // A dead key only starts a character that the next press types; the others are input methods' own.
  if (press.key == "Dead" || press.key == "Process" || press.key == "Unidentified") return NamedKey::kNone;
  if (typed == 0) {
    if (const NamedKey named = KeyNamed(press.key); named != NamedKey::kNone) return named;
  } else if (typed < 0x7F) {
    if (const NamedKey named = KeyPressForCharacter(static_cast<char>(typed)).key; named != NamedKey::kNone) {
      return named;
    }
  }
  return KeyNamed(press.code);
}

}  // namespace

std::optional<PcKey> TranslateDomKey(const DomKeyPress& press) {
  // The PC had no such key: Meta combinations belong to the desktop and the browser.
  if (Held(press, kDomMeta)) return std::nullopt;
  const KeyModifiers held{Held(press, kDomShift), Held(press, kDomCtrl), Held(press, kDomAlt)};
  const char32_t typed = TypedCodePoint(press.key);
  // AltGr arrives as Ctrl+Alt (on Windows) with the character it types; Ctrl+Alt with a letter or a digit is a
  // combination of the PC's keys.
  const bool alt_graph_character = held.alt && held.ctrl && typed != 0 && !IsAsciiLetterOrDigit(typed);
  if (typed != 0 && ((!held.alt && !held.ctrl) || alt_graph_character)) {
    if (const std::optional<uint8_t> character = PcCharacterForTypedCodePoint(typed)) return CharacterKey(*character);
    return std::nullopt;
  }
  const NamedKey named = NamedKeyOf(press, typed);
  if (named == NamedKey::kNone) return std::nullopt;
  return PcKeyFor(KeyPress{named, held});
}

}  // namespace platform
