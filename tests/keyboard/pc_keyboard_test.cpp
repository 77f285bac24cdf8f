// One table of keys for every display: each row is a named key with its
// modifiers, the bytes terminals send for it, the SDL key presses that make
// it, and the PC keys all of them must give.
#include "platform/display/keyboard/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/terminal/key_decoder.h"
#include "platform/display/window/key_translation.h"

namespace {

using platform::KeyModifiers;
using platform::KeyPress;
using platform::NamedKey;
using platform::PcKey;

// The braces fill KeyModifiers by position, in the order shift, ctrl, alt, so reordering its
// fields or putting a new one in front would change what these constants mean without a compile
// error.
constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};
// The three pairs below pin down which modifier wins. Shift adds nothing to Ctrl or Alt on a
// letter: Alt+Shift+N expects 0x31 just as Alt+n does. Alt beats Ctrl: Ctrl+Alt+A expects 0x1E,
// the code of Alt+a.
constexpr KeyModifiers kShiftCtrl{true, true, false};
constexpr KeyModifiers kShiftAlt{true, false, true};
constexpr KeyModifiers kCtrlAlt{false, true, true};

// Char and Extended take the same numbers but stand for different keys, so they must not be
// swapped: Ctrl+6 is Char(0x1E), while Alt+a is Extended(0x1E).
PcKey Char(uint8_t character) { return platform::CharacterKey(character); }
PcKey Extended(uint8_t scan_code) { return platform::ExtendedKey(scan_code); }
// Keeping the escape byte in its own literal matters when a hex digit follows: in "\x1ba" the
// compiler would read the a as part of the number. Esc("") is the escape byte alone, as the Esc
// key sends it. The argument ends at its first zero byte.
std::string Esc(const char* rest) { return std::string("\x1b") + rest; }

// One SDL key press, and the text SDL sends after it (nullptr: none).
struct SdlPress {
  // The key stays the unshifted one, as SDL reports it: Shift+N is SDLK_n with KMOD_LSHIFT, and
  // only the text says "N".
  SDL_Keycode key;
  // The default lets a row for a bare key be written as {SDLK_F1}.
  Uint16 modifiers = KMOD_NONE;
  // Some rows carry a text although Ctrl or Alt is held, such as "a" with Ctrl+A. They still
  // expect a single key, so the text must not add a second one.
  const char* text = nullptr;
};

// One press seen from three sides, each checked by its own test against the same keys. An empty
// terminal_bytes or window_presses leaves the row out of that display's test: Ctrl+Space has no
// bytes and Alt+F4 has no window press here. The keys are a list so that a press that gives a key
// twice fails the comparison.
struct KeyRow {
  // Shown in failure messages only, but it is what tells a reader which row broke.
  const char* name;
  // Goes straight to PcKeyFor, without a terminal or a window in between.
  KeyPress press;
  // Alternatives, not a sequence: each string is a whole press by itself and must give all of the
  // row's keys.
  std::vector<std::string> terminal_bytes;
  // Alternatives too, such as the arrow key and keypad 8 for Up; each is translated on its own.
  std::vector<SdlPress> window_presses;
  std::vector<PcKey> keys;  // empty: the PC keyboard has no code for the press
};

// The table is built on the first call and lives until the program ends, so the tests can loop
// over the returned reference without copying it.
const std::vector<KeyRow>& Rows() {
  using K = NamedKey;
  // Ctrl+2 sends a zero byte, written as std::string(1, '\0') because a plain literal would end
  // before it and give an empty string. The keypad rows hold the Num Lock rule: keypad 7 with
  // KMOD_NUM types its digit, but Shift or Ctrl on top of it turns the key back into navigation,
  // so keypad 8 with KMOD_NUM and KMOD_LSHIFT is Up, and with KMOD_LCTRL and KMOD_NUM it is
  // Ctrl+Up.
  static const std::vector<KeyRow> rows = {
      // Characters, and Ctrl and Alt with the keys that type them.
      {"n", {K::kN, kPlain}, {"n"}, {{SDLK_n, KMOD_NONE, "n"}}, {Char('n')}},
      {"Shift+N", {K::kN, kShift}, {"N"}, {{SDLK_n, KMOD_LSHIFT, "N"}}, {Char('N')}},
      {"5", {K::kDigit5, kPlain}, {"5"}, {{SDLK_5, KMOD_NONE, "5"}}, {Char('5')}},
      {"Shift+1", {K::kDigit1, kShift}, {"!"}, {{SDLK_1, KMOD_LSHIFT, "!"}}, {Char('!')}},
      {"Shift+/", {K::kSlash, kShift}, {"?"}, {{SDLK_SLASH, KMOD_RSHIFT, "?"}}, {Char('?')}},
      {"Space", {K::kSpace, kPlain}, {" "}, {{SDLK_SPACE, KMOD_NONE, " "}}, {Char(' ')}},
      {"Ctrl+A", {K::kA, kCtrl}, {"\x01", Esc("[97;5u"), Esc("[27;5;97~")}, {{SDLK_a, KMOD_LCTRL, "a"}}, {Char(1)}},
      {"Ctrl+C", {K::kC, kCtrl}, {"\x03"}, {{SDLK_c, KMOD_RCTRL}}, {Char(3)}},
      {"Ctrl+Shift+Z counts as Ctrl+Z",
       {K::kZ, kShiftCtrl},
       {"\x1a"},
       {{SDLK_z, KMOD_LCTRL | KMOD_LSHIFT}},
       {Char(26)}},
      {"Ctrl+2", {K::kDigit2, kCtrl}, {std::string(1, '\0')}, {{SDLK_2, KMOD_LCTRL}}, {Extended(0x03)}},
      {"Ctrl+6", {K::kDigit6, kCtrl}, {"\x1e"}, {{SDLK_6, KMOD_LCTRL}}, {Char(0x1E)}},
      {"Ctrl+-", {K::kMinus, kCtrl}, {"\x1f"}, {{SDLK_MINUS, KMOD_LCTRL}}, {Char(0x1F)}},
      {"Ctrl+\\", {K::kBackslash, kCtrl}, {"\x1c"}, {{SDLK_BACKSLASH, KMOD_LCTRL}}, {Char(0x1C)}},
      {"Ctrl+]", {K::kBracketRight, kCtrl}, {"\x1d"}, {{SDLK_RIGHTBRACKET, KMOD_LCTRL}}, {Char(0x1D)}},
      {"Ctrl+Space", {K::kSpace, kCtrl}, {}, {{SDLK_SPACE, KMOD_LCTRL, " "}}, {Char(' ')}},
      {"Ctrl+1 has no code", {K::kDigit1, kCtrl}, {}, {{SDLK_1, KMOD_LCTRL, "1"}}, {}},
      {"Alt+n", {K::kN, kAlt}, {Esc("n"), Esc("[110;3u")}, {{SDLK_n, KMOD_LALT, "n"}}, {Extended(0x31)}},
      {"Alt+Shift+N", {K::kN, kShiftAlt}, {Esc("N")}, {{SDLK_n, KMOD_LALT | KMOD_LSHIFT, "N"}}, {Extended(0x31)}},
      {"Alt+m", {K::kM, kAlt}, {Esc("m")}, {{SDLK_m, KMOD_RALT, "m"}}, {Extended(0x32)}},
      {"Alt+a", {K::kA, kAlt}, {Esc("a")}, {{SDLK_a, KMOD_LALT}}, {Extended(0x1E)}},
      {"Alt+q", {K::kQ, kAlt}, {Esc("q")}, {{SDLK_q, KMOD_LALT}}, {Extended(0x10)}},
      {"Alt+x", {K::kX, kAlt}, {Esc("x")}, {{SDLK_x, KMOD_LALT}}, {Extended(0x2D)}},
      {"Alt+z", {K::kZ, kAlt}, {Esc("z")}, {{SDLK_z, KMOD_LALT}}, {Extended(0x2C)}},
      {"Alt+Shift+P", {K::kP, kShiftAlt}, {Esc("P")}, {{SDLK_p, KMOD_LALT | KMOD_LSHIFT, "P"}}, {Extended(0x19)}},
      {"Alt+Shift+O", {K::kO, kShiftAlt}, {Esc("O")}, {{SDLK_o, KMOD_LALT | KMOD_LSHIFT}}, {Extended(0x18)}},
      {"Ctrl+Alt+A counts as Alt+A",
       {K::kA, kCtrlAlt},
       {Esc("\x01"), Esc("[97;7u")},
       {{SDLK_a, KMOD_LCTRL | KMOD_LALT}},
       {Extended(0x1E)}},
      {"Alt+1", {K::kDigit1, kAlt}, {Esc("1")}, {{SDLK_1, KMOD_LALT}}, {Extended(0x78)}},
      {"Alt+9", {K::kDigit9, kAlt}, {Esc("9")}, {{SDLK_9, KMOD_LALT}}, {Extended(0x80)}},
      {"Alt+0", {K::kDigit0, kAlt}, {Esc("0")}, {{SDLK_0, KMOD_LALT}}, {Extended(0x81)}},
      {"Alt+-", {K::kMinus, kAlt}, {Esc("-")}, {{SDLK_MINUS, KMOD_LALT}}, {Extended(0x82)}},
      {"Alt+=", {K::kEqual, kAlt}, {Esc("=")}, {{SDLK_EQUALS, KMOD_LALT}}, {Extended(0x83)}},
      {"Alt+[", {K::kBracketLeft, kAlt}, {Esc("[")}, {{SDLK_LEFTBRACKET, KMOD_LALT}}, {Extended(0x1A)}},
      {"Alt+]", {K::kBracketRight, kAlt}, {Esc("]")}, {{SDLK_RIGHTBRACKET, KMOD_LALT}}, {Extended(0x1B)}},
      {"Alt+;", {K::kSemicolon, kAlt}, {Esc(";")}, {{SDLK_SEMICOLON, KMOD_LALT}}, {Extended(0x27)}},
      {"Alt+'", {K::kQuote, kAlt}, {Esc("'")}, {{SDLK_QUOTE, KMOD_LALT}}, {Extended(0x28)}},
      {"Alt+`", {K::kBackquote, kAlt}, {Esc("`")}, {{SDLK_BACKQUOTE, KMOD_LALT}}, {Extended(0x29)}},
      {"Alt+\\", {K::kBackslash, kAlt}, {Esc("\\")}, {{SDLK_BACKSLASH, KMOD_LALT}}, {Extended(0x2B)}},
      {"Alt+,", {K::kComma, kAlt}, {Esc(",")}, {{SDLK_COMMA, KMOD_LALT}}, {Extended(0x33)}},
      {"Alt+.", {K::kPeriod, kAlt}, {Esc(".")}, {{SDLK_PERIOD, KMOD_LALT}}, {Extended(0x34)}},
      {"Alt+/", {K::kSlash, kAlt}, {Esc("/")}, {{SDLK_SLASH, KMOD_LALT}}, {Extended(0x35)}},
      {"Alt+Shift+/",
       {K::kSlash, kShiftAlt},
       {Esc("?")},
       {{SDLK_SLASH, KMOD_LALT | KMOD_LSHIFT, "?"}},
       {Extended(0x35)}},
      {"Alt+Space", {K::kSpace, kAlt}, {Esc(" ")}, {{SDLK_SPACE, KMOD_LALT, " "}}, {Char(' ')}},

      // Enter, Backspace, Tab and Esc.
      {"Enter", {K::kEnter, kPlain}, {"\r"}, {{SDLK_RETURN}}, {Char(13)}},
      {"Ctrl+Enter", {K::kEnter, kCtrl}, {"\n"}, {{SDLK_RETURN, KMOD_LCTRL}}, {Char(10)}},
      {"Alt+Enter", {K::kEnter, kAlt}, {Esc("\r")}, {{SDLK_RETURN, KMOD_LALT}}, {Extended(0x1C)}},
      {"Backspace", {K::kBackspace, kPlain}, {"\x7f", "\b"}, {{SDLK_BACKSPACE}}, {Char(8)}},
      {"Ctrl+Backspace", {K::kBackspace, kCtrl}, {}, {{SDLK_BACKSPACE, KMOD_LCTRL}}, {Char(0x7F)}},
      {"Alt+Backspace",
       {K::kBackspace, kAlt},
       {Esc("\x7f"), Esc("\b")},
       {{SDLK_BACKSPACE, KMOD_LALT}},
       {Extended(0x0E)}},
      {"Tab", {K::kTab, kPlain}, {"\t"}, {{SDLK_TAB}}, {Char(9)}},
      {"Shift+Tab", {K::kTab, kShift}, {Esc("[Z")}, {{SDLK_TAB, KMOD_LSHIFT}}, {Extended(0x0F)}},
      {"Ctrl+Tab", {K::kTab, kCtrl}, {}, {{SDLK_TAB, KMOD_LCTRL}}, {Extended(0x94)}},
      {"Alt+Tab", {K::kTab, kAlt}, {Esc("\t")}, {{SDLK_TAB, KMOD_LALT}}, {Extended(0xA5)}},
      {"Esc", {K::kEscape, kPlain}, {Esc("")}, {{SDLK_ESCAPE}}, {Char(27)}},
      {"Alt+Esc", {K::kEscape, kAlt}, {Esc("\x1b")}, {{SDLK_ESCAPE, KMOD_LALT}}, {Extended(0x01)}},

      // Function keys.
      {"F1", {K::kF1, kPlain}, {Esc("OP"), Esc("[11~"), Esc("[[A")}, {{SDLK_F1}}, {Extended(0x3B)}},
      {"F2", {K::kF2, kPlain}, {Esc("OQ"), Esc("[12~"), Esc("[[B")}, {{SDLK_F2}}, {Extended(0x3C)}},
      {"F3", {K::kF3, kPlain}, {Esc("OR"), Esc("[13~"), Esc("[[C")}, {{SDLK_F3}}, {Extended(0x3D)}},
      {"F4", {K::kF4, kPlain}, {Esc("OS"), Esc("[14~"), Esc("[[D")}, {{SDLK_F4}}, {Extended(0x3E)}},
      {"F5", {K::kF5, kPlain}, {Esc("[15~"), Esc("[[E")}, {{SDLK_F5}}, {Extended(0x3F)}},
      {"F6", {K::kF6, kPlain}, {Esc("[17~")}, {{SDLK_F6}}, {Extended(0x40)}},
      {"F7", {K::kF7, kPlain}, {Esc("[18~")}, {{SDLK_F7}}, {Extended(0x41)}},
      {"F8", {K::kF8, kPlain}, {Esc("[19~")}, {{SDLK_F8}}, {Extended(0x42)}},
      {"F9", {K::kF9, kPlain}, {Esc("[20~")}, {{SDLK_F9}}, {Extended(0x43)}},
      {"F10", {K::kF10, kPlain}, {Esc("[21~")}, {{SDLK_F10}}, {Extended(0x44)}},
      {"F11", {K::kF11, kPlain}, {Esc("[23~")}, {{SDLK_F11}}, {Extended(0x85)}},
      {"F12", {K::kF12, kPlain}, {Esc("[24~")}, {{SDLK_F12}}, {Extended(0x86)}},
      {"Shift+F1", {K::kF1, kShift}, {Esc("[1;2P"), Esc("O2P")}, {{SDLK_F1, KMOD_LSHIFT}}, {Extended(0x54)}},
      {"Ctrl+F2", {K::kF2, kCtrl}, {Esc("[1;5Q")}, {{SDLK_F2, KMOD_LCTRL}}, {Extended(0x5F)}},
      {"Alt+F1", {K::kF1, kAlt}, {Esc("[1;3P"), Esc("\x1bOP")}, {{SDLK_F1, KMOD_LALT}}, {Extended(0x68)}},
      {"Ctrl+Alt+F1 counts as Alt+F1",
       {K::kF1, kCtrlAlt},
       {Esc("[1;7P")},
       {{SDLK_F1, KMOD_LCTRL | KMOD_LALT}},
       {Extended(0x68)}},
      {"Shift+F3", {K::kF3, kShift}, {Esc("[1;2R")}, {{SDLK_F3, KMOD_LSHIFT}}, {Extended(0x56)}},
      {"Ctrl+F3", {K::kF3, kCtrl}, {Esc("[1;5R"), Esc("[13;5~")}, {{SDLK_F3, KMOD_LCTRL}}, {Extended(0x60)}},
      {"Alt+F3", {K::kF3, kAlt}, {Esc("[1;3R")}, {{SDLK_F3, KMOD_LALT}}, {Extended(0x6A)}},
      // The window closes on Alt+F4 instead: its own test.
      {"Alt+F4", {K::kF4, kAlt}, {Esc("[1;3S")}, {}, {Extended(0x6B)}},
      {"Shift+F5", {K::kF5, kShift}, {Esc("[15;2~")}, {{SDLK_F5, KMOD_LSHIFT}}, {Extended(0x58)}},
      {"Ctrl+F10", {K::kF10, kCtrl}, {Esc("[21;5~")}, {{SDLK_F10, KMOD_LCTRL}}, {Extended(0x67)}},
      {"Alt+F10", {K::kF10, kAlt}, {Esc("[21;3~")}, {{SDLK_F10, KMOD_LALT}}, {Extended(0x71)}},
      {"Shift+F11", {K::kF11, kShift}, {Esc("[23;2~")}, {{SDLK_F11, KMOD_LSHIFT}}, {Extended(0x87)}},
      {"Ctrl+F11", {K::kF11, kCtrl}, {Esc("[23;5~")}, {{SDLK_F11, KMOD_LCTRL}}, {Extended(0x89)}},
      {"Alt+F11", {K::kF11, kAlt}, {Esc("[23;3~")}, {{SDLK_F11, KMOD_LALT}}, {Extended(0x8B)}},
      {"Shift+F12", {K::kF12, kShift}, {Esc("[24;2~")}, {{SDLK_F12, KMOD_LSHIFT}}, {Extended(0x88)}},
      {"Ctrl+F12", {K::kF12, kCtrl}, {Esc("[24;5~")}, {{SDLK_F12, KMOD_LCTRL}}, {Extended(0x8A)}},
      {"Alt+F12", {K::kF12, kAlt}, {Esc("[24;3~")}, {{SDLK_F12, KMOD_LALT}}, {Extended(0x8C)}},

      // Arrows and the keys above them, also from the keypad while it does not type digits.
      {"Up",
       {K::kUp, kPlain},
       {Esc("[A"), Esc("OA")},
       {{SDLK_UP}, {SDLK_KP_8}, {SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT}},
       {Extended(0x48)}},
      {"Down", {K::kDown, kPlain}, {Esc("[B"), Esc("OB")}, {{SDLK_DOWN}, {SDLK_KP_2}}, {Extended(0x50)}},
      {"Left", {K::kLeft, kPlain}, {Esc("[D"), Esc("OD")}, {{SDLK_LEFT}, {SDLK_KP_4}}, {Extended(0x4B)}},
      {"Right", {K::kRight, kPlain}, {Esc("[C"), Esc("OC")}, {{SDLK_RIGHT}, {SDLK_KP_6}}, {Extended(0x4D)}},
      {"Shift+Up", {K::kUp, kShift}, {Esc("[1;2A"), Esc("[a")}, {{SDLK_UP, KMOD_LSHIFT}}, {Extended(0x48)}},
      {"Ctrl+Up",
       {K::kUp, kCtrl},
       {Esc("[1;5A"), Esc("O5A")},
       {{SDLK_UP, KMOD_LCTRL}, {SDLK_KP_8, KMOD_LCTRL}, {SDLK_KP_8, KMOD_LCTRL | KMOD_NUM}},
       {Extended(0x8D)}},
      {"Ctrl+Down", {K::kDown, kCtrl}, {Esc("[1;5B")}, {{SDLK_DOWN, KMOD_LCTRL}}, {Extended(0x91)}},
      {"Ctrl+Left", {K::kLeft, kCtrl}, {Esc("[1;5D")}, {{SDLK_LEFT, KMOD_LCTRL}}, {Extended(0x73)}},
      {"Ctrl+Right", {K::kRight, kCtrl}, {Esc("[1;5C")}, {{SDLK_RIGHT, KMOD_LCTRL}}, {Extended(0x74)}},
      {"Alt+Up", {K::kUp, kAlt}, {Esc("[1;3A"), Esc("[1;9A"), Esc("\x1b[A")}, {{SDLK_UP, KMOD_LALT}}, {Extended(0x98)}},
      {"Alt+Down", {K::kDown, kAlt}, {Esc("[1;3B")}, {{SDLK_DOWN, KMOD_LALT}}, {Extended(0xA0)}},
      {"Alt+Left", {K::kLeft, kAlt}, {Esc("[1;3D")}, {{SDLK_LEFT, KMOD_LALT}}, {Extended(0x9B)}},
      {"Alt+Right", {K::kRight, kAlt}, {Esc("[1;3C")}, {{SDLK_RIGHT, KMOD_RALT}}, {Extended(0x9D)}},
      {"Home",
       {K::kHome, kPlain},
       {Esc("[H"), Esc("OH"), Esc("[1~"), Esc("[7~")},
       {{SDLK_HOME}, {SDLK_KP_7}},
       {Extended(0x47)}},
      {"End",
       {K::kEnd, kPlain},
       {Esc("[F"), Esc("OF"), Esc("[4~"), Esc("[8~")},
       {{SDLK_END}, {SDLK_KP_1}},
       {Extended(0x4F)}},
      {"PgUp", {K::kPageUp, kPlain}, {Esc("[5~")}, {{SDLK_PAGEUP}, {SDLK_KP_9}}, {Extended(0x49)}},
      {"PgDn", {K::kPageDown, kPlain}, {Esc("[6~")}, {{SDLK_PAGEDOWN}, {SDLK_KP_3}}, {Extended(0x51)}},
      {"Ins", {K::kInsert, kPlain}, {Esc("[2~")}, {{SDLK_INSERT}, {SDLK_KP_0}}, {Extended(0x52)}},
      {"Del", {K::kDelete, kPlain}, {Esc("[3~")}, {{SDLK_DELETE}, {SDLK_KP_PERIOD}}, {Extended(0x53)}},
      {"Shift+Ins", {K::kInsert, kShift}, {Esc("[2;2~"), Esc("[2$")}, {{SDLK_INSERT, KMOD_LSHIFT}}, {Extended(0x52)}},
      {"Ctrl+Home", {K::kHome, kCtrl}, {Esc("[1;5H"), Esc("[7^")}, {{SDLK_HOME, KMOD_LCTRL}}, {Extended(0x77)}},
      {"Ctrl+End", {K::kEnd, kCtrl}, {Esc("[1;5F")}, {{SDLK_END, KMOD_LCTRL}}, {Extended(0x75)}},
      {"Ctrl+PgUp", {K::kPageUp, kCtrl}, {Esc("[5;5~"), Esc("[5^")}, {{SDLK_PAGEUP, KMOD_LCTRL}}, {Extended(0x84)}},
      {"Ctrl+PgDn", {K::kPageDown, kCtrl}, {Esc("[6;5~"), Esc("[6^")}, {{SDLK_PAGEDOWN, KMOD_LCTRL}}, {Extended(0x76)}},
      {"Ctrl+Ins", {K::kInsert, kCtrl}, {Esc("[2;5~")}, {{SDLK_INSERT, KMOD_LCTRL}}, {Extended(0x92)}},
      {"Ctrl+Del", {K::kDelete, kCtrl}, {Esc("[3;5~")}, {{SDLK_DELETE, KMOD_LCTRL}}, {Extended(0x93)}},
      {"Alt+Home", {K::kHome, kAlt}, {Esc("[1;3H")}, {{SDLK_HOME, KMOD_LALT}}, {Extended(0x97)}},
      {"Alt+End", {K::kEnd, kAlt}, {Esc("[1;3F")}, {{SDLK_END, KMOD_LALT}}, {Extended(0x9F)}},
      {"Alt+PgUp", {K::kPageUp, kAlt}, {Esc("[5;3~")}, {{SDLK_PAGEUP, KMOD_LALT}}, {Extended(0x99)}},
      {"Alt+PgDn", {K::kPageDown, kAlt}, {Esc("[6;3~")}, {{SDLK_PAGEDOWN, KMOD_LALT}}, {Extended(0xA1)}},
      {"Alt+Ins", {K::kInsert, kAlt}, {Esc("[2;3~")}, {{SDLK_INSERT, KMOD_LALT}}, {Extended(0xA2)}},
      {"Alt+Del", {K::kDelete, kAlt}, {Esc("[3;3~")}, {{SDLK_DELETE, KMOD_LALT}}, {Extended(0xA3)}},

      // The keypad's own keys.
      {"Keypad 5",
       {K::kKeypad5, kPlain},
       {Esc("[E"), Esc("OE"), Esc("[G")},
       {{SDLK_KP_5}, {SDLK_KP_5, KMOD_NUM | KMOD_LSHIFT}},
       {Extended(0x4C)}},
      {"Ctrl+keypad 5", {K::kKeypad5, kCtrl}, {Esc("[1;5E")}, {{SDLK_KP_5, KMOD_LCTRL}}, {Extended(0x8F)}},
      {"Alt+keypad 5 has no code", {K::kKeypad5, kAlt}, {Esc("[1;3E")}, {{SDLK_KP_5, KMOD_LALT}}, {}},
      {"Keypad 7 typing its digit", {K::kDigit7, kPlain}, {"7", Esc("Ow")}, {{SDLK_KP_7, KMOD_NUM, "7"}}, {Char('7')}},
      {"Keypad Enter", {K::kKeypadEnter, kPlain}, {Esc("OM")}, {{SDLK_KP_ENTER}}, {Char(13)}},
      {"Ctrl+keypad Enter", {K::kKeypadEnter, kCtrl}, {Esc("O5M")}, {{SDLK_KP_ENTER, KMOD_LCTRL}}, {Char(10)}},
      {"Alt+keypad Enter", {K::kKeypadEnter, kAlt}, {Esc("O3M")}, {{SDLK_KP_ENTER, KMOD_LALT}}, {Extended(0xA6)}},
      {"Keypad *", {K::kKeypadMultiply, kPlain}, {Esc("Oj")}, {{SDLK_KP_MULTIPLY, KMOD_NONE, "*"}}, {Char('*')}},
      {"Ctrl+keypad *", {K::kKeypadMultiply, kCtrl}, {Esc("O5j")}, {{SDLK_KP_MULTIPLY, KMOD_LCTRL}}, {Extended(0x96)}},
      {"Alt+keypad -", {K::kKeypadMinus, kAlt}, {Esc("O3m")}, {{SDLK_KP_MINUS, KMOD_LALT}}, {Extended(0x4A)}},
      {"Alt+keypad +", {K::kKeypadPlus, kAlt}, {Esc("O3k")}, {{SDLK_KP_PLUS, KMOD_LALT}}, {Extended(0x4E)}},
      {"Ctrl+keypad /", {K::kKeypadDivide, kCtrl}, {Esc("O5o")}, {{SDLK_KP_DIVIDE, KMOD_LCTRL}}, {Extended(0x95)}},
      {"Alt+keypad /", {K::kKeypadDivide, kAlt}, {Esc("O3o")}, {{SDLK_KP_DIVIDE, KMOD_LALT}}, {Extended(0xA4)}},
      {"Ctrl+Break", {K::kPause, kCtrl}, {}, {{SDLK_PAUSE, KMOD_LCTRL}}, {Char(3)}},
      {"Pause alone has no code", {K::kPause, kPlain}, {}, {{SDLK_PAUSE}}, {}},
  };
  return rows;
}

// Comparing texts instead of keys makes a failed check print both sides in numbers. Count and
// order count too: F1, Extended(0x3B), reads "{0,59} ", the letter n "{110,0} ", and no keys at
// all give an empty text, which is how rows without a code match.
std::string Describe(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += "{" + std::to_string(key.character) + "," + std::to_string(key.scan_code) + "} ";
  }
  return text;
}

// Lets a failure message show which encoding of a row went wrong, as the control bytes in it would
// otherwise upset the test's output. No check depends on it.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, so it is made unsigned before
    // it is compared and turned into a number.
    const auto value = static_cast<unsigned char>(byte);
    text += value >= 0x20 && value < 0x7F ? std::string(1, byte) : "\\x" + std::to_string(value);
  }
  return text;
}

// Keeps the keys in their order and drops every other kind of event. The caller must compare the
// sizes before and after if a dropped event matters, as the terminal test does.
std::vector<PcKey> KeysOf(const std::vector<platform::TerminalEvent>& events) {
  std::vector<PcKey> keys;
  for (const platform::TerminalEvent& event : events) {
    // get_if gives a null pointer when the event holds something else, where std::get would throw.
    const PcKey* key = std::get_if<PcKey>(&event);
    if (key != nullptr) keys.push_back(*key);
  }
  return keys;
}

// Plays one press the way SDL delivers it: the key down first, then the text, if there is one. The
// translator and the queue are new for each call, so nothing held back from one press can reach
// the next. No key up is sent, so the keys must come from these two events alone.
std::vector<PcKey> WindowKeys(const SdlPress& press) {
  SDL_Event key_down{};
  key_down.type = SDL_KEYDOWN;
  key_down.key.state = SDL_PRESSED;
  key_down.key.keysym.sym = press.key;
  // The modifiers are set on the event alone; SDL's own keyboard state is left as it is.
  key_down.key.keysym.mod = press.modifiers;
  platform::KeyTranslator translator;
  platform::KeyQueue keys;
  translator.Translate(key_down, keys);
  // Both events go to the same translator and the same queue, as it has to tell that they are one
  // press. For n, SDLK_n and then the text "n" must end as one "{110,0} ", not two.
  if (press.text != nullptr) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // strncpy fills the rest of the range with zeros, so the short texts of the rows end properly;
    // the last byte of the array is left out of the copy.
    std::strncpy(text.text.text, press.text, sizeof text.text.text - 1);
    translator.Translate(text, keys);
  }
  // The whole queue is handed back, not just its front, so that a surplus key shows in the
  // comparison.
  return {keys.begin(), keys.end()};
}

// Checks the table that the terminal and window paths are measured against. If a row fails here as
// well as in the tests below, look at PcKeyFor or the row first.
TEST(PcKeyboard, TheKeyTableGivesEachRowsKeys) {
  for (const KeyRow& row : Rows()) {
    const std::optional<PcKey> key = platform::PcKeyFor(row.press);
    // A press without a code becomes an empty list, to match the empty keys of rows such as
    // Ctrl+1.
    EXPECT_EQ(Describe(key ? std::vector<PcKey>{*key} : std::vector<PcKey>{}), Describe(row.keys)) << row.name;
  }
}

// Each encoding is decoded twice, first at time 0 and then once the decoder's wait has run out,
// and the events of both passes gather in one list. A sequence that is complete at once must
// therefore give nothing more in the second pass.
TEST(PcKeyboard, TheTerminalGivesEachRowsKeys) {
  for (const KeyRow& row : Rows()) {
    for (const std::string& bytes : row.terminal_bytes) {
      // A decoder for each string, since bytes still waiting in a shared one would join the next
      // string.
      platform::KeyDecoder decoder;
      std::vector<platform::TerminalEvent> events;
      decoder.Feed(bytes, 0);
      decoder.DecodeEvents(0, events);
      // Bytes that may begin a longer sequence wait for it; the rest need no wait.
      if (decoder.PendingDeadlineNs() >= 0) {
        // Esc("[") is such a case: it is Alt+[, but also the start of Up's Esc("[A"). A key given
        // out at this point would be wrong if the rest came later.
        EXPECT_TRUE(events.empty()) << row.name << ": " << Printable(bytes);
      }
      // The time is passed in, so the test does not sleep. Taking the decoder's own constant keeps
      // the test valid when the wait is changed.
      decoder.DecodeEvents(platform::KeyDecoder::kIntroducedSequenceWaitNs, events);
      // -1 means that nothing is waiting any more; a deadline still set here would mean bytes held
      // for longer than this wait.
      EXPECT_EQ(decoder.PendingDeadlineNs(), -1) << row.name << ": " << Printable(bytes);
      // KeysOf drops events that are not keys, so equal sizes prove there were none. Without this
      // check, a sequence taken for some other report would pass in a row that expects no keys,
      // such as Alt+keypad 5.
      EXPECT_EQ(KeysOf(events).size(), events.size()) << row.name << ": a report from " << Printable(bytes);
      EXPECT_EQ(Describe(KeysOf(events)), Describe(row.keys)) << row.name << ": " << Printable(bytes);
    }
  }
}

// Covers the key down and the text together, so it catches a press that is counted twice as well
// as one that is lost.
TEST(PcKeyboard, TheWindowGivesEachRowsKeys) {
  for (const KeyRow& row : Rows()) {
    for (const SdlPress& press : row.window_presses) {
      EXPECT_EQ(Describe(WindowKeys(press)), Describe(row.keys))
          << row.name << ": SDL key " << press.key << " with modifiers " << press.modifiers;
    }
  }
}

// Every key a PC keyboard gives is 0 and an extended code up to keypad Alt+Enter's, or a character alone.
TEST(PcKeyboard, EveryNamedKeyWithEveryModifierGivesAPcKeyOrNothing) {
  // Collects the names seen so far, to find two keys that share one.
  std::set<std::string> names;
  // Starts at 1, leaving out the value 0. The values up to kNamedKeyCount are cast to keys, so a
  // key numbered at or above that count would go untested.
  for (int index = 1; index < platform::kNamedKeyCount; ++index) {
    const auto key = static_cast<NamedKey>(index);
    const std::string name = platform::NamedKeyName(key);
    EXPECT_FALSE(name.empty()) << index;
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    // One modifier at a time; the pairs are covered by rows of the table.
    for (const KeyModifiers modifiers : {kPlain, kShift, kCtrl, kAlt}) {
      // Having no code is allowed here, so an empty result is skipped; which presses have none is
      // up to the table.
      if (const std::optional<PcKey> pc_key = platform::PcKeyFor(KeyPress{key, modifiers})) {
        // The two forms exclude each other: Extended(0xA6) passes, while a key with character 13
        // and a scan code beside it fails. Character 0 with scan code 0 fails as well, since a
        // press without a code must be an empty optional. That is also why Ctrl+2, whose terminal
        // byte is zero, is Extended(0x03).
        EXPECT_TRUE(pc_key->character == 0 ? pc_key->scan_code > 0 && pc_key->scan_code <= 0xA6
                                           : pc_key->scan_code == 0)
            << name;
      }
    }
  }
  // A press that names no key must give nothing, rather than some default key.
  EXPECT_FALSE(platform::PcKeyFor(KeyPress{}).has_value());
}

// Goes from a character to its press and back to a PC key, for 0x20 to 0x7E, so the two tables
// cannot drift apart.
TEST(PcKeyboard, EveryPrintableCharacterIsTypedByItsKey) {
  for (int character = 0x20; character < 0x7F; ++character) {
    const KeyPress press = platform::KeyPressForCharacter(static_cast<char>(character));
    // Stops the test at the first character without a key, as the checks after it would have no
    // press to work on.
    ASSERT_NE(press.key, NamedKey::kNone) << character;
    // Shift is left out of the check because many characters need it: '!' is the 1 key with Shift.
    // Ctrl or Alt would turn the character into another code.
    EXPECT_FALSE(press.modifiers.ctrl || press.modifiers.alt) << character;
    EXPECT_EQ(platform::PcKeyFor(press), std::optional<PcKey>(Char(static_cast<uint8_t>(character)))) << character;
  }
  // A character on the main keys and on the keypad is the main key's, so that Alt with it gives the main key's code.
  EXPECT_EQ(platform::KeyPressForCharacter('*').key, NamedKey::kDigit8);
  // The choice shows once Alt is held: the main key gives Extended(0x35), the keypad's gives
  // Extended(0xA4).
  EXPECT_EQ(platform::KeyPressForCharacter('/').key, NamedKey::kSlash);
  // Characters outside the printable range, among them 0x7F just past its end and 0x80, which is
  // negative where char is signed. Tab and Esc do have named keys, but a caller has to find those
  // without this function.
  for (const char other : {'\0', '\t', '\x1b', '\x7f', '\x80'}) {
    EXPECT_EQ(platform::KeyPressForCharacter(other).key, NamedKey::kNone);
  }
}

}  // namespace
