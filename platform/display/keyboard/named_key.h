// The keys of the PC's US keyboard by name, and the modifiers held with them:
// what every display's key translator makes of its input (terminal bytes, SDL
// key codes, browser key codes) before the PC keyboard gives their codes.
#pragma once

#include <cstdint>

namespace platform {

// In the order of the PC keyboard's scan codes; the keypad's digit keys are not here, since with Num Lock off
// they are the navigation keys printed on them and with it on they type digits.
enum class NamedKey : uint8_t {
  kNone,
  kEscape,
  kDigit1,
  kDigit2,
  kDigit3,
  kDigit4,
  kDigit5,
  kDigit6,
  kDigit7,
  kDigit8,
  kDigit9,
  kDigit0,
  kMinus,
  kEqual,
  kBackspace,
  kTab,
  kQ,
  kW,
  kE,
  kR,
  kT,
  kY,
  kU,
  kI,
  kO,
  kP,
  kBracketLeft,
  kBracketRight,
  kEnter,
  kA,
  kS,
  kD,
  kF,
  kG,
  kH,
  kJ,
  kK,
  kL,
  kSemicolon,
  kQuote,
  kBackquote,
  kBackslash,
  kZ,
  kX,
  kC,
  kV,
  kB,
  kN,
  kM,
  kComma,
  kPeriod,
  kSlash,
  kSpace,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kKeypad5,  // with Num Lock off; with it on the key types '5'
  kKeypadMultiply,
  kKeypadMinus,
  kKeypadPlus,
  kKeypadDivide,
  kKeypadEnter,
  kPause,  // Break with Ctrl
};

// The number of named keys, kNone included.
constexpr int kNamedKeyCount = static_cast<int>(NamedKey::kPause) + 1;

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // also Meta, which terminals report beside Alt
};

// A named key pressed with modifiers held.
struct KeyPress {
  NamedKey key = NamedKey::kNone;
  KeyModifiers modifiers;
};

}  // namespace platform
