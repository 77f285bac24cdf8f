// The browser's key presses (KeyboardEvent.code, .key, modifiers) as PC keys:
// characters, control keys, Ctrl and Alt combinations, extended keys, and the
// presses that are no PC key at all.
#include "platform/display/browser/dom_key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::DomKeyPress;
using platform::PcKey;

// Each is one modifier flag; the table joins them with |, and 0 stands for no modifier held.
constexpr int kShift = platform::kDomShift;
constexpr int kCtrl = platform::kDomCtrl;
constexpr int kAlt = platform::kDomAlt;
constexpr int kMeta = platform::kDomMeta;

// Returning an optional lets a table row hold either a key or std::nullopt in the same column.
std::optional<PcKey> Char(uint8_t character) { return platform::CharacterKey(character); }
std::optional<PcKey> Extended(uint8_t scan_code) { return platform::ExtendedKey(scan_code); }

// One press and the key it must give. The rows fill the fields by position, so a new field in the
// middle would shift them all.
struct Case {
  std::string what;
  // The physical key, named by its place on the keyboard whatever the layout.
  std::string code;
  // What the press produces under the layout and modifiers: UTF-8 text for a character, or a name
  // such as "Enter" or "ArrowUp".
  std::string key;
  int modifiers;
  // std::nullopt means the press must give no PC key at all, as for a lone Shift or a dead key.
  std::optional<PcKey> expected;
};

TEST(DomKeyTranslation, PressesGiveThePcKeys) {
  // Rows that differ in one field show which field decides. Typed characters and Ctrl letters
  // follow `key`: Ctrl with "a" on KeyQ gives 1, as z gives 26. Alt letters follow `code`, so KeyN
  // gives 0x31 even when it types a symbol. Ctrl and Alt together count as Alt Graph and give the
  // plain character. On the keypad `key` tells the num lock state: Numpad8 is '8' or the up arrow,
  // 0x48.
  const Case cases[] = {
      {"letter", "KeyN", "n", 0, Char('n')},
      {"shifted letter", "KeyN", "N", kShift, Char('N')},
      {"digit", "Digit1", "1", 0, Char('1')},
      {"shifted digit", "Digit1", "!", kShift, Char('!')},
      {"letter on another layout", "Semicolon", "n", 0, Char('n')},
      {"space", "Space", " ", 0, Char(' ')},
      {"keypad digit with num lock", "Numpad8", "8", 0, Char('8')},
      {"accented letter in code page 437", "BracketLeft", "\xC3\xA9", 0, Char(0x82)},
      {"character outside code page 437", "KeyE", "\xE2\x82\xAC", kCtrl | kAlt, std::nullopt},
      {"alt graph character", "KeyQ", "@", kCtrl | kAlt, Char('@')},
      {"enter", "Enter", "Enter", 0, Char(13)},
      {"keypad enter", "NumpadEnter", "Enter", 0, Char(13)},
      {"ctrl enter", "Enter", "Enter", kCtrl, Char(10)},
      {"escape", "Escape", "Escape", 0, Char(27)},
      {"backspace", "Backspace", "Backspace", 0, Char(8)},
      {"ctrl backspace", "Backspace", "Backspace", kCtrl, Char(127)},
      {"tab", "Tab", "Tab", 0, Char(9)},
      {"shift tab", "Tab", "Tab", kShift, Extended(0x0F)},
      {"ctrl a", "KeyA", "a", kCtrl, Char(1)},
      {"ctrl shift z", "KeyZ", "Z", kCtrl | kShift, Char(26)},
      {"ctrl c", "KeyC", "c", kCtrl, Char(3)},
      {"ctrl break", "Pause", "Cancel", kCtrl, Char(3)},
      {"pause alone", "Pause", "Pause", 0, std::nullopt},
      {"ctrl digit", "Digit5", "5", kCtrl, std::nullopt},
      {"alt n", "KeyN", "n", kAlt, Extended(0x31)},
      {"alt m", "KeyM", "m", kAlt, Extended(0x32)},
      {"alt shift n", "KeyN", "N", kAlt | kShift, Extended(0x31)},
      {"alt letter typing a symbol (macOS option)", "KeyN", "\xCB\x9C", kAlt, Extended(0x31)},
      {"alt q", "KeyQ", "q", kAlt, Extended(0x10)},
      {"alt a", "KeyA", "a", kAlt, Extended(0x1E)},
      {"alt z", "KeyZ", "z", kAlt, Extended(0x2C)},
      {"alt 1", "Digit1", "1", kAlt, Extended(0x78)},
      {"alt 9", "Digit9", "9", kAlt, Extended(0x80)},
      {"alt 0", "Digit0", "0", kAlt, Extended(0x81)},
      {"alt minus", "Minus", "-", kAlt, Extended(0x82)},
      {"alt equals", "Equal", "=", kAlt, Extended(0x83)},
      {"alt comma", "Comma", ",", kAlt, Extended(0x33)},
      {"ctrl comma is no PC key", "Comma", ",", kCtrl, std::nullopt},
      {"keypad 5 without num lock", "Numpad5", "Clear", 0, Extended(0x4C)},
      {"ctrl letter follows the layout's letter", "KeyQ", "a", kCtrl, Char(1)},
      {"f1", "F1", "F1", 0, Extended(0x3B)},
      {"f10", "F10", "F10", 0, Extended(0x44)},
      {"f12", "F12", "F12", 0, Extended(0x86)},
      {"shift f1", "F1", "F1", kShift, Extended(0x54)},
      {"ctrl f2", "F2", "F2", kCtrl, Extended(0x5F)},
      {"alt f3", "F3", "F3", kAlt, Extended(0x6A)},
      {"shift f11", "F11", "F11", kShift, Extended(0x87)},
      {"alt f12", "F12", "F12", kAlt, Extended(0x8C)},
      {"up", "ArrowUp", "ArrowUp", 0, Extended(0x48)},
      {"down", "ArrowDown", "ArrowDown", 0, Extended(0x50)},
      {"left", "ArrowLeft", "ArrowLeft", 0, Extended(0x4B)},
      {"right", "ArrowRight", "ArrowRight", 0, Extended(0x4D)},
      {"ctrl left", "ArrowLeft", "ArrowLeft", kCtrl, Extended(0x73)},
      {"alt down", "ArrowDown", "ArrowDown", kAlt, Extended(0xA0)},
      {"home", "Home", "Home", 0, Extended(0x47)},
      {"ctrl end", "End", "End", kCtrl, Extended(0x75)},
      {"page up", "PageUp", "PageUp", 0, Extended(0x49)},
      {"ctrl page down", "PageDown", "PageDown", kCtrl, Extended(0x76)},
      {"insert", "Insert", "Insert", 0, Extended(0x52)},
      {"delete", "Delete", "Delete", 0, Extended(0x53)},
      {"alt delete", "Delete", "Delete", kAlt, Extended(0xA3)},
      {"alt escape", "Escape", "Escape", kAlt, Extended(0x01)},
      {"keypad 8 without num lock", "Numpad8", "ArrowUp", 0, Extended(0x48)},
      {"keypad 7 without num lock", "Numpad7", "Home", 0, Extended(0x47)},
      {"shift alone", "ShiftLeft", "Shift", kShift, std::nullopt},
      {"ctrl alone", "ControlRight", "Control", kCtrl, std::nullopt},
      {"alt alone", "AltLeft", "Alt", kAlt, std::nullopt},
      {"caps lock", "CapsLock", "CapsLock", 0, std::nullopt},
      {"dead key", "Quote", "Dead", 0, std::nullopt},
      {"unidentified", "", "Unidentified", 0, std::nullopt},
      {"meta letter belongs to the desktop", "KeyN", "n", kMeta, std::nullopt},
  };
  // The checks are EXPECT, so one failing row does not hide the rows after it; `what` names the
  // row in the message.
  for (const Case& test_case : cases) {
    const std::optional<PcKey> key =
        platform::TranslateDomKey(DomKeyPress{test_case.code, test_case.key, test_case.modifiers});
    // Presence is compared first, so a key where none is expected, or none where one is, fails
    // here.
    EXPECT_EQ(key.has_value(), test_case.expected.has_value()) << test_case.what;
    // With either side empty there is nothing to compare, and reading through an empty optional
    // would be undefined behaviour. Two empty sides have already passed.
    if (key && test_case.expected) {
      // Both halves must match, so an extended key cannot pass for a character that happens to
      // share one of its values.
      EXPECT_EQ(key->character, test_case.expected->character) << test_case.what;
      EXPECT_EQ(key->scan_code, test_case.expected->scan_code) << test_case.what;
    }
  }
}

}  // namespace
