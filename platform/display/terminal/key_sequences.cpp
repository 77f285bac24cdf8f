// The terminals' key sequences as tables, and the rules that tell a control
// sequence naming a key from one that is a report.
#include "platform/display/terminal/key_sequences.h"

#include <algorithm>
#include <optional>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/keyboard/pc_keyboard.h"

namespace platform {
namespace {

// Gives meaning to terminal input whose beginning and end are already known. Single bytes and ESC
// O letters become key presses directly; an ESC [ sequence is split by ReadControlSequence, judged
// by MeaningOf and, when it is a report, labelled by ReportForControlSequence. Nothing here keeps
// state between calls: whether a cursor position report is awaited is passed in, because the same
// bytes can be a key or a report.
constexpr auto kReport = SequenceMeaning::Kind::kReport;
constexpr auto kUnknownKey = SequenceMeaning::Kind::kUnknownKey;

// The same letter can name different keys in different tables ('A' is Up in one and F1 in
// another), so the caller's choice of table matters.
struct LetterKey {
  char letter;
  NamedKey key;
};

// Keys named by the final letter of "ESC [ 1 ; modifier letter" and "ESC O modifier letter".
constexpr std::array<LetterKey, 12> kFinalLetters = {{
    {'A', NamedKey::kUp},
    {'B', NamedKey::kDown},
    {'C', NamedKey::kRight},
    {'D', NamedKey::kLeft},
    {'E', NamedKey::kKeypad5},
    {'G', NamedKey::kKeypad5},
    {'H', NamedKey::kHome},
    {'F', NamedKey::kEnd},
    {'P', NamedKey::kF1},
    {'Q', NamedKey::kF2},
    {'R', NamedKey::kF3},
    {'S', NamedKey::kF4},
}};

// "ESC O letter" from the keypad in application mode, which an earlier program may have left on.
constexpr std::array<LetterKey, 17> kKeypadApplicationLetters = {{
    {'M', NamedKey::kKeypadEnter},
    {'j', NamedKey::kKeypadMultiply},
    {'k', NamedKey::kKeypadPlus},
    {'l', NamedKey::kComma},
    {'m', NamedKey::kKeypadMinus},
    {'n', NamedKey::kPeriod},
    {'o', NamedKey::kKeypadDivide},
    {'p', NamedKey::kDigit0},
    {'q', NamedKey::kDigit1},
    {'r', NamedKey::kDigit2},
    {'s', NamedKey::kDigit3},
    {'t', NamedKey::kDigit4},
    {'u', NamedKey::kDigit5},
    {'v', NamedKey::kDigit6},
    {'w', NamedKey::kDigit7},
    {'x', NamedKey::kDigit8},
    {'y', NamedKey::kDigit9},
}};

// rxvt's Shift with the arrows: "ESC [ a" to "ESC [ d".
constexpr std::array<LetterKey, 4> kRxvtShiftedArrows = {{
    {'a', NamedKey::kUp},
    {'b', NamedKey::kDown},
    {'c', NamedKey::kRight},
    {'d', NamedKey::kLeft},
}};

// The Linux console's function keys: "ESC [ [ letter".
constexpr std::array<LetterKey, 5> kLinuxConsoleLetters = {{
    {'A', NamedKey::kF1},
    {'B', NamedKey::kF2},
    {'C', NamedKey::kF3},
    {'D', NamedKey::kF4},
    {'E', NamedKey::kF5},
}};

// Keys named by the number of "ESC [ number ~" (also rxvt's $, ^ and @ endings).
struct NumberKey {
  int number;
  NamedKey key;
};
// The numbering has gaps: 9, 10, 16 and 22 name no key, so F6 is 17, not 16. Home and End appear
// twice because terminals differ in the number they send.
constexpr std::array<NumberKey, 20> kTildeNumbers = {{
    {1, NamedKey::kHome},   {2, NamedKey::kInsert},   {3, NamedKey::kDelete}, {4, NamedKey::kEnd},
    {5, NamedKey::kPageUp}, {6, NamedKey::kPageDown}, {7, NamedKey::kHome},   {8, NamedKey::kEnd},
    {11, NamedKey::kF1},    {12, NamedKey::kF2},      {13, NamedKey::kF3},    {14, NamedKey::kF4},
    {15, NamedKey::kF5},    {17, NamedKey::kF6},      {18, NamedKey::kF7},    {19, NamedKey::kF8},
    {20, NamedKey::kF9},    {21, NamedKey::kF10},     {23, NamedKey::kF11},   {24, NamedKey::kF12},
}};

// A template because the tables differ in length. Case counts: 'a' and 'A' are different entries.
// A miss gives kNone, which callers test for.
template <typename Table>
NamedKey LookUpLetter(const Table& table, char letter) {
  for (const LetterKey& entry : table) {
    if (entry.letter == letter) return entry.key;
  }
  return NamedKey::kNone;
}

NamedKey LookUpTildeNumber(int number) {
  for (const NumberKey& entry : kTildeNumbers) {
    if (entry.number == number) return entry.key;
  }
  return NamedKey::kNone;
}

SequenceMeaning Meaning(SequenceMeaning::Kind kind) {
  SequenceMeaning meaning;
  meaning.kind = kind;
  return meaning;
}

SequenceMeaning Pressed(KeyPress press) {
  SequenceMeaning meaning = Meaning(SequenceMeaning::Kind::kPress);
  meaning.press = press;
  return meaning;
}

// A union, so a modifier held on either side stays held.
KeyModifiers Combined(KeyModifiers first, KeyModifiers second) {
  return KeyModifiers{first.shift || second.shift, first.ctrl || second.ctrl, first.alt || second.alt};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
KeyModifiers ModifiersFromParameter(int parameter) {
  // An absent or zero parameter means no modifiers, as 1 does. 6 gives bits 5, Shift and Ctrl; 9
  // gives bits 8, Meta, which counts as Alt.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  // The fields are in the order shift, ctrl, alt, while the bits run Shift, Alt, Ctrl; hence 4
  // before 2.
  return KeyModifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8)) != 0};
}

// A key given by its code point with modifiers, as kitty's "ESC [ code ; modifier u" and xterm's
// "ESC [ 27 ; modifier ; code ~" send it.
SequenceMeaning KeyForCodePoint(int code_point, KeyModifiers modifiers) {
  KeyPress press;
  if (code_point == 9) {
    press.key = NamedKey::kTab;
  } else if (code_point == 13) {
    press.key = NamedKey::kEnter;
  } else if (code_point == 27) {
    press.key = NamedKey::kEscape;
  } else if (code_point == 8 || code_point == 127) {
    press.key = NamedKey::kBackspace;
  } else if (code_point >= 0x20 && code_point < 0x7F) {
    press = KeyPressForCharacter(static_cast<char>(code_point));
  } else {
    // Beyond ASCII the PC keyboard has only characters, and no key for them with Ctrl or Alt.
    const std::optional<uint8_t> character = PcCharacterForTypedCodePoint(static_cast<char32_t>(code_point));
    // Shift alone does not rule the character out. A code the PC code page lacks ends here too and
    // produces no key.
    if (!character || modifiers.ctrl || modifiers.alt) return Meaning(SequenceMeaning::Kind::kNoKey);
    SequenceMeaning meaning = Meaning(SequenceMeaning::Kind::kCharacter);
    meaning.character = *character;
    return meaning;
  }
  // Joined, not assigned, so that modifiers KeyPressForCharacter gave the press are not lost.
  press.modifiers = Combined(press.modifiers, modifiers);
  return Pressed(press);
}

}  // namespace

KeyPress KeyPressForByte(unsigned char byte) {
  constexpr KeyModifiers kCtrl{false, true, false};
  switch (byte) {
    case 0x00:
      return KeyPress{NamedKey::kDigit2, kCtrl};  // Ctrl+@
    case 0x08:
    case 0x7F:
      return KeyPress{NamedKey::kBackspace, {}};  // terminals send DEL or BS for Backspace
    case 0x09:
      return KeyPress{NamedKey::kTab, {}};
    case 0x0D:
      return KeyPress{NamedKey::kEnter, {}};
    case 0x1B:
      return KeyPress{NamedKey::kEscape, {}};
    case 0x1C:
      return KeyPress{NamedKey::kBackslash, kCtrl};
    case 0x1D:
      return KeyPress{NamedKey::kBracketRight, kCtrl};
    case 0x1E:
      return KeyPress{NamedKey::kDigit6, kCtrl};  // Ctrl+^
    case 0x1F:
      return KeyPress{NamedKey::kMinus, kCtrl};  // Ctrl+_
    default:
      break;
  }
  // 0x03 gives 'a' + 2 = 'c', so Ctrl+C. Just the key is taken from the character; the modifiers
  // are exactly Ctrl.
  if (byte >= 0x01 && byte <= 0x1A) return KeyPress{KeyPressForCharacter(static_cast<char>('a' + byte - 1)).key, kCtrl};
  return KeyPressForCharacter(static_cast<char>(byte));
}

// The two tables share no letter, so the order of the lookups does not affect the result. An
// unknown letter gives an empty press, whose key kNone the decoder turns into an unknown key.
KeyPress KeyPressForSingleShift(char letter, int modifier_parameter) {
  NamedKey key = LookUpLetter(kFinalLetters, letter);
  if (key == NamedKey::kNone) key = LookUpLetter(kKeypadApplicationLetters, letter);
  if (key == NamedKey::kNone) return KeyPress{};
  return KeyPress{key, ModifiersFromParameter(modifier_parameter)};
}

NamedKey LinuxConsoleKey(char letter) { return LookUpLetter(kLinuxConsoleLetters, letter); }

// Splits the bytes between "ESC [" and the final: "?1;2" gives marker '?', count 2 and numbers 1
// and 2. Malformed input is not rejected but flagged, with the numbers read so far kept.
ControlSequence ReadControlSequence(std::string_view parameter_bytes, char intermediate, char final_byte) {
  ControlSequence sequence;
  sequence.intermediate = intermediate;
  sequence.final_byte = final_byte;
  size_t at = 0;
  if (!parameter_bytes.empty() && IsPrivateMarker(static_cast<unsigned char>(parameter_bytes[0]))) {
    sequence.private_marker = parameter_bytes[0];
    at = 1;
  }
  // A count of 0 tells a bare final from one with parameters; focus reports and rxvt's shifted
  // arrows depend on the difference.
  if (at == parameter_bytes.size()) return sequence;
  // The first number exists as soon as any byte follows, so ";5" counts as two, the first left
  // unset.
  sequence.count = 1;
  for (; at < parameter_bytes.size(); ++at) {
    const char byte = parameter_bytes[at];
    if (byte >= '0' && byte <= '9') {
      int& number = sequence.numbers[sequence.count - 1];
      // Limited after each digit, so a long run of digits stays at the limit instead of
      // overflowing.
      number = std::min(number * 10 + (byte - '0'), kLargestControlSequenceParameter);
    } else if (byte == ';' || byte == ':') {
      // Tested before the count grows, since count - 1 indexes the array.
      if (sequence.count == kMostControlSequenceParameters) {
        sequence.well_formed = false;
        break;
      }
      ++sequence.count;
    } else {
      // Also reached by a private marker that is not the first byte.
      sequence.well_formed = false;
      break;
    }
  }
  return sequence;
}

// Decides in order: marked or malformed sequences are reports, then finals with rules of their
// own, then the letter tables. A final that no table knows is a report, while a known one with
// unsuitable numbers is an unknown key.
SequenceMeaning MeaningOf(const ControlSequence& sequence, bool cursor_position_report_awaited) {
  if (sequence.private_marker != 0 || sequence.intermediate != 0 || !sequence.well_formed) return Meaning(kReport);
  // A missing number reads as 1, so "ESC [ A" and "ESC [ 1 A" both mean Up.
  const int first = sequence.Number(0, 1);
  const int modifier_parameter = sequence.Number(1, 1);
  const KeyModifiers modifiers = ModifiersFromParameter(modifier_parameter);
  const char final_byte = sequence.final_byte;
  switch (final_byte) {
    case '~':
    case '$':
    case '^':
    case '@': {
      // Paste brackets share the '~' ending with keys and must be caught before the table lookup,
      // which would make them unknown keys.
      if (final_byte == '~' && sequence.count == 1 && (first == 200 || first == 201)) return Meaning(kReport);
      if (final_byte == '~' && sequence.count == 3 && first == 27) {
        // "ESC [ 27 ; 5 ; 105 ~" is Ctrl with code 105, 'i': Ctrl+I, which a plain byte could not
        // tell from Tab.
        return KeyForCodePoint(sequence.numbers[2], modifiers);  // xterm's modifyOtherKeys
      }
      const NamedKey key = LookUpTildeNumber(first);
      if (key == NamedKey::kNone || sequence.count > 2) return Meaning(kUnknownKey);
      KeyModifiers held = modifiers;
      // The ending replaces whatever the parameter said: "ESC [ 3 ^" is Ctrl+Delete, "ESC [ 3 @"
      // Ctrl+Shift+Delete.
      if (final_byte == '$') held = KeyModifiers{true, false, false};  // rxvt's endings hold the modifiers
      if (final_byte == '^') held = KeyModifiers{false, true, false};
      if (final_byte == '@') held = KeyModifiers{true, true, false};
      return Pressed(KeyPress{key, held});
    }
    case 'u':  // kitty's keyboard protocol
      // Without a number there is no code point to read. "ESC [ 97 ; 5 u" is Ctrl+A.
      if (sequence.count == 0 || sequence.count > 2) return Meaning(kUnknownKey);
      return KeyForCodePoint(sequence.numbers[0], modifiers);
    case 'R':
      // "ESC [ 1 ; 5 R" is Ctrl+F3 and also the cursor position report for row 1, column 5: a key only while no
      // report is awaited. A report for another place is never a key.
      if (cursor_position_report_awaited) return Meaning(kReport);
      // 2 to 16 is the span of 1 plus the four modifier bits; "ESC [ 1 ; 17 R" can therefore only
      // be a position.
      if (sequence.count == 2 && first == 1 && modifier_parameter >= 2 && modifier_parameter <= 16) {
        return Pressed(KeyPress{NamedKey::kF3, modifiers});
      }
      if (sequence.count <= 1 && first == 1) return Pressed(KeyPress{NamedKey::kF3, {}});
      return Meaning(kReport);
    case 'Z':  // Shift+Tab
      if (sequence.count > 2) return Meaning(kUnknownKey);
      // Shift is implied by the final itself, so "ESC [ 1 ; 5 Z" becomes Ctrl+Shift+Tab.
      return Pressed(KeyPress{NamedKey::kTab, Combined(modifiers, KeyModifiers{true, false, false})});
    default:
      break;
  }
  if (const NamedKey arrow = LookUpLetter(kRxvtShiftedArrows, final_byte); arrow != NamedKey::kNone) {
    // With parameters these finals belong to reports, such as 'c' for device attributes.
    if (sequence.count != 0) return Meaning(kReport);
    return Pressed(KeyPress{arrow, KeyModifiers{true, false, false}});
  }
  const NamedKey key = LookUpLetter(kFinalLetters, final_byte);
  if (key == NamedKey::kNone) return Meaning(kReport);
  if (sequence.count > 2 || first != 1) return Meaning(kUnknownKey);
  return Pressed(KeyPress{key, modifiers});
}

// Labels the report by its final together with marker, intermediate and count, as a final alone is
// ambiguous. The raw parts are copied first, so they are available whatever the label.
TerminalReport ReportForControlSequence(const ControlSequence& sequence) {
  TerminalReport report;
  report.private_marker = sequence.private_marker;
  report.intermediate = sequence.intermediate;
  report.final_byte = sequence.final_byte;
  report.parameters.assign(sequence.numbers.begin(), sequence.numbers.begin() + static_cast<long>(sequence.count));
  const char marker = sequence.private_marker;
  const char final_byte = sequence.final_byte;
  const bool plain = marker == 0 && sequence.intermediate == 0;
  // Two mouse forms: '<' with 'M' for a press or 'm' for a release, and an unmarked 'M' with three
  // numbers.
  if (((final_byte == 'M' || final_byte == 'm') && marker == '<') ||
      (final_byte == 'M' && plain && sequence.count == 3)) {
    report.kind = TerminalReportKind::kMouse;
  } else if (plain && sequence.count == 0 && final_byte == 'I') {
    report.kind = TerminalReportKind::kFocusIn;
  } else if (plain && sequence.count == 0 && final_byte == 'O') {
    report.kind = TerminalReportKind::kFocusOut;
  } else if (final_byte == 'R' && (marker == 0 || marker == '?') && sequence.intermediate == 0) {
    // The decoder counts down its awaited position reports on this kind, with or without the '?'.
    report.kind = TerminalReportKind::kCursorPosition;
  } else if (final_byte == 'c' && (marker == '?' || marker == '>')) {
    // Both markers share a kind; the decoder looks at private_marker and ends its wait for
    // position reports just on '?'.
    report.kind = TerminalReportKind::kDeviceAttributes;
  } else if (final_byte == 'y' && sequence.intermediate == '$') {
    report.kind = TerminalReportKind::kModeState;
  } else if (final_byte == '~' && plain && sequence.count == 1 && sequence.numbers[0] == 200) {
    report.kind = TerminalReportKind::kPasteStart;
  } else if (final_byte == '~' && plain && sequence.count == 1 && sequence.numbers[0] == 201) {
    report.kind = TerminalReportKind::kPasteEnd;
  } else {
    // Also takes malformed sequences that match no form above.
    report.kind = TerminalReportKind::kOtherControlSequence;
  }
  return report;
}

}  // namespace platform
