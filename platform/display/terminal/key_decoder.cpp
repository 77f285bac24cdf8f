// The terminal's conventions: which sequence or byte names which key (the PC
// keyboard gives its code), and how a terminal's reports are told from keys.
#include "platform/display/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/keyboard/pc_keyboard.h"
#include "platform/display/keyboard/utf8.h"

namespace platform {
namespace {

constexpr unsigned char kEscape = 0x1B;
// A string (ESC P, ESC ] ...) this long without its terminator is dropped where it stands, so that bytes that only
// looked like the start of one cannot hold back the keys after them for long.
constexpr size_t kLongestStringBytes = 4096;
constexpr size_t kMostParameters = 16;
constexpr int kLargestParameter = 65535;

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
constexpr std::array<NumberKey, 20> kTildeNumbers = {{
    {1, NamedKey::kHome},   {2, NamedKey::kInsert},   {3, NamedKey::kDelete}, {4, NamedKey::kEnd},
    {5, NamedKey::kPageUp}, {6, NamedKey::kPageDown}, {7, NamedKey::kHome},   {8, NamedKey::kEnd},
    {11, NamedKey::kF1},    {12, NamedKey::kF2},      {13, NamedKey::kF3},    {14, NamedKey::kF4},
    {15, NamedKey::kF5},    {17, NamedKey::kF6},      {18, NamedKey::kF7},    {19, NamedKey::kF8},
    {20, NamedKey::kF9},    {21, NamedKey::kF10},     {23, NamedKey::kF11},   {24, NamedKey::kF12},
}};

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

// The outcome of reading one key or report from the front of the bytes.
struct Parse {
  enum class Kind : uint8_t {
    kNeedMore,  // the bytes may be the start of a longer sequence
    kDropped,   // `consumed` bytes mean nothing: a cut-off report, a character the PC has not
    kPress,     // a named key, whose code the PC keyboard gives
    kKey,       // a key as it stands: a character, or kUnknownKey
    kReport,
  };
  Kind kind = Kind::kNeedMore;
  size_t consumed = 0;
  KeyPress press;
  PcKey key;
  TerminalReport report;
};

struct Context {
  bool no_more_coming;
  bool cursor_position_report_awaited;
};

Parse NeedMore() { return Parse{}; }

Parse Dropped(size_t consumed) {
  Parse parse;
  parse.kind = Parse::Kind::kDropped;
  parse.consumed = consumed;
  return parse;
}

Parse Press(size_t consumed, KeyPress press) {
  Parse parse;
  parse.kind = Parse::Kind::kPress;
  parse.consumed = consumed;
  parse.press = press;
  return parse;
}

Parse Key(size_t consumed, PcKey key) {
  Parse parse;
  parse.kind = Parse::Kind::kKey;
  parse.consumed = consumed;
  parse.key = key;
  return parse;
}

Parse Unknown(size_t consumed) { return Key(consumed, kUnknownKey); }

Parse Report(size_t consumed, TerminalReport report) {
  Parse parse;
  parse.kind = Parse::Kind::kReport;
  parse.consumed = consumed;
  parse.report = std::move(report);
  return parse;
}

KeyPress WithAlt(KeyPress press) {
  press.modifiers.alt = true;
  return press;
}

KeyModifiers Combined(KeyModifiers first, KeyModifiers second) {
  return KeyModifiers{first.shift || second.shift, first.ctrl || second.ctrl, first.alt || second.alt};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
KeyModifiers ModifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8)) != 0};
}

// The key a terminal means by one byte below 0x80.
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
    case kEscape:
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
  if (byte >= 0x01 && byte <= 0x1A) return KeyPress{KeyPressForCharacter(static_cast<char>('a' + byte - 1)).key, kCtrl};
  return KeyPressForCharacter(static_cast<char>(byte));
}

// A key given by its code point with modifiers, as kitty's "ESC [ code ; modifier u" and xterm's
// "ESC [ 27 ; modifier ; code ~" send it.
Parse KeyForCodePoint(int code_point, KeyModifiers modifiers, size_t consumed) {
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
    if (!character || modifiers.ctrl || modifiers.alt) return Dropped(consumed);
    return Key(consumed, CharacterKey(*character));
  }
  press.modifiers = Combined(press.modifiers, modifiers);
  return Press(consumed, press);
}

bool IsParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsPrivateMarker(unsigned char byte) { return byte >= 0x3C && byte <= 0x3F; }

bool IsBareNumber(std::string_view bytes) {
  return !bytes.empty() &&
         std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

// "ESC [ marker parameters intermediates final", read.
struct ControlSequence {
  char private_marker = 0;
  char intermediate = 0;
  char final_byte = 0;
  std::array<int, kMostParameters> numbers{};
  size_t count = 0;
  bool well_formed = true;  // false: a marker among the numbers, or more than kMostParameters of them

  // Parameter `index`, or `otherwise` when it is missing or 0 (a parameter's default).
  int Number(size_t index, int otherwise) const {
    return index < count && numbers[index] > 0 ? numbers[index] : otherwise;
  }
};

ControlSequence ReadParameters(std::string_view bytes) {
  ControlSequence sequence;
  size_t at = 0;
  if (!bytes.empty() && IsPrivateMarker(static_cast<unsigned char>(bytes[0]))) {
    sequence.private_marker = bytes[0];
    at = 1;
  }
  if (at == bytes.size()) return sequence;
  sequence.count = 1;
  for (; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte >= '0' && byte <= '9') {
      int& number = sequence.numbers[sequence.count - 1];
      number = std::min(number * 10 + (byte - '0'), kLargestParameter);
    } else if (byte == ';' || byte == ':') {
      if (sequence.count == kMostParameters) {
        sequence.well_formed = false;
        break;
      }
      ++sequence.count;
    } else {
      sequence.well_formed = false;
      break;
    }
  }
  return sequence;
}

// The key that a control sequence without marker or intermediate names; nothing when it is a report.
std::optional<Parse> KeyForControlSequence(const ControlSequence& sequence, size_t consumed,
                                           bool cursor_position_report_awaited) {
  const int first = sequence.Number(0, 1);
  const int modifier_parameter = sequence.Number(1, 1);
  const KeyModifiers modifiers = ModifiersFromParameter(modifier_parameter);
  const char final_byte = sequence.final_byte;
  switch (final_byte) {
    case '~':
    case '$':
    case '^':
    case '@': {
      if (final_byte == '~' && sequence.count == 1 && (first == 200 || first == 201)) return std::nullopt;
      if (final_byte == '~' && sequence.count == 3 && first == 27) {
        return KeyForCodePoint(sequence.numbers[2], modifiers, consumed);  // xterm's modifyOtherKeys
      }
      const NamedKey key = LookUpTildeNumber(first);
      if (key == NamedKey::kNone || sequence.count > 2) return Unknown(consumed);
      KeyModifiers held = modifiers;
      if (final_byte == '$') held = KeyModifiers{true, false, false};  // rxvt's endings hold the modifiers
      if (final_byte == '^') held = KeyModifiers{false, true, false};
      if (final_byte == '@') held = KeyModifiers{true, true, false};
      return Press(consumed, KeyPress{key, held});
    }
    case 'u':  // kitty's keyboard protocol
      if (sequence.count == 0 || sequence.count > 2) return Unknown(consumed);
      return KeyForCodePoint(sequence.numbers[0], modifiers, consumed);
    case 'R':
      // "ESC [ 1 ; 5 R" is Ctrl+F3 and also the cursor position report for row 1, column 5: a key only while no
      // report is awaited. A report for another place is never a key.
      if (cursor_position_report_awaited) return std::nullopt;
      if (sequence.count == 2 && first == 1 && modifier_parameter >= 2 && modifier_parameter <= 16) {
        return Press(consumed, KeyPress{NamedKey::kF3, modifiers});
      }
      if (sequence.count <= 1 && first == 1) return Press(consumed, KeyPress{NamedKey::kF3, {}});
      return std::nullopt;
    case 'Z':  // Shift+Tab
      if (sequence.count > 2) return Unknown(consumed);
      return Press(consumed, KeyPress{NamedKey::kTab, Combined(modifiers, KeyModifiers{true, false, false})});
    default:
      break;
  }
  if (const NamedKey arrow = LookUpLetter(kRxvtShiftedArrows, final_byte); arrow != NamedKey::kNone) {
    if (sequence.count != 0) return std::nullopt;
    return Press(consumed, KeyPress{arrow, KeyModifiers{true, false, false}});
  }
  const NamedKey key = LookUpLetter(kFinalLetters, final_byte);
  if (key == NamedKey::kNone) return std::nullopt;
  if (sequence.count > 2 || first != 1) return Unknown(consumed);
  return Press(consumed, KeyPress{key, modifiers});
}

TerminalReport ReportFor(const ControlSequence& sequence) {
  TerminalReport report;
  report.private_marker = sequence.private_marker;
  report.intermediate = sequence.intermediate;
  report.final_byte = sequence.final_byte;
  report.parameters.assign(sequence.numbers.begin(), sequence.numbers.begin() + static_cast<long>(sequence.count));
  const char marker = sequence.private_marker;
  const char final_byte = sequence.final_byte;
  const bool plain = marker == 0 && sequence.intermediate == 0;
  if (((final_byte == 'M' || final_byte == 'm') && marker == '<') ||
      (final_byte == 'M' && plain && sequence.count == 3)) {
    report.kind = TerminalReportKind::kMouse;
  } else if (plain && sequence.count == 0 && final_byte == 'I') {
    report.kind = TerminalReportKind::kFocusIn;
  } else if (plain && sequence.count == 0 && final_byte == 'O') {
    report.kind = TerminalReportKind::kFocusOut;
  } else if (final_byte == 'R' && (marker == 0 || marker == '?') && sequence.intermediate == 0) {
    report.kind = TerminalReportKind::kCursorPosition;
  } else if (final_byte == 'c' && (marker == '?' || marker == '>')) {
    report.kind = TerminalReportKind::kDeviceAttributes;
  } else if (final_byte == 'y' && sequence.intermediate == '$') {
    report.kind = TerminalReportKind::kModeState;
  } else if (final_byte == '~' && plain && sequence.count == 1 && sequence.numbers[0] == 200) {
    report.kind = TerminalReportKind::kPasteStart;
  } else if (final_byte == '~' && plain && sequence.count == 1 && sequence.numbers[0] == 201) {
    report.kind = TerminalReportKind::kPasteEnd;
  } else {
    report.kind = TerminalReportKind::kOtherControlSequence;
  }
  return report;
}

// "ESC [ M button column row": an X10 mouse report, its three values as bytes 32 higher.
Parse ParseX10Mouse(std::string_view bytes, bool no_more_coming) {
  constexpr size_t kLength = 6;
  if (bytes.size() < kLength) return no_more_coming ? Dropped(bytes.size()) : NeedMore();
  TerminalReport report;
  report.kind = TerminalReportKind::kMouse;
  report.final_byte = 'M';
  for (size_t at = 3; at < kLength; ++at) report.parameters.push_back(static_cast<unsigned char>(bytes[at]) - 32);
  return Report(kLength, std::move(report));
}

// "ESC [ ...": a key, or a report when it has a private marker, an intermediate byte or a final that no key has.
Parse ParseControlSequence(std::string_view bytes, const Context& context) {
  const size_t size = bytes.size();
  if (size == 2) return context.no_more_coming ? Press(2, WithAlt(KeyPressForByte('['))) : NeedMore();
  if (bytes[2] == '[') {
    if (size < 4) return context.no_more_coming ? Unknown(3) : NeedMore();
    const NamedKey key = LookUpLetter(kLinuxConsoleLetters, bytes[3]);
    return key == NamedKey::kNone ? Unknown(4) : Press(4, KeyPress{key, {}});
  }
  if (bytes[2] == 'M') return ParseX10Mouse(bytes, context.no_more_coming);

  size_t end = 2;
  while (end < size && IsParameterByte(static_cast<unsigned char>(bytes[end]))) ++end;
  const size_t parameters_end = end;
  // rxvt ends shifted keys with '$' after a bare number, where '$' is otherwise an intermediate byte.
  const bool rxvt_shifted = end < size && bytes[end] == '$' && IsBareNumber(bytes.substr(2, end - 2));
  while (!rxvt_shifted && end < size && IsIntermediateByte(static_cast<unsigned char>(bytes[end]))) ++end;
  const bool shaped_as_report =
      (parameters_end > 2 && IsPrivateMarker(static_cast<unsigned char>(bytes[2]))) || end > parameters_end;
  if (end == size) {
    if (!context.no_more_coming) return NeedMore();
    return shaped_as_report ? Dropped(end) : Unknown(end);
  }
  // A control byte breaks the sequence off; the byte is read anew.
  if (!rxvt_shifted && !IsFinalByte(static_cast<unsigned char>(bytes[end]))) {
    return shaped_as_report ? Dropped(end) : Unknown(end);
  }
  ControlSequence sequence = ReadParameters(bytes.substr(2, parameters_end - 2));
  sequence.intermediate = end > parameters_end ? bytes[end - 1] : 0;
  sequence.final_byte = bytes[end];
  const size_t consumed = end + 1;
  if (sequence.private_marker == 0 && sequence.intermediate == 0 && sequence.well_formed) {
    std::optional<Parse> key = KeyForControlSequence(sequence, consumed, context.cursor_position_report_awaited);
    if (key) return std::move(*key);
  }
  return Report(consumed, ReportFor(sequence));
}

// "ESC O letter", with an optional modifier number before the letter.
Parse ParseSingleShift(std::string_view bytes, bool no_more_coming) {
  size_t at = 2;
  int modifier = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    modifier = std::min(modifier * 10 + (bytes[at] - '0'), kLargestParameter);
    ++at;
  }
  if (at == bytes.size()) {
    if (!no_more_coming) return NeedMore();
    return at == 2 ? Press(2, WithAlt(KeyPressForByte('O'))) : Unknown(at);
  }
  NamedKey key = LookUpLetter(kFinalLetters, bytes[at]);
  if (key == NamedKey::kNone) key = LookUpLetter(kKeypadApplicationLetters, bytes[at]);
  if (key == NamedKey::kNone) return Unknown(at + 1);
  return Press(at + 1, KeyPress{key, ModifiersFromParameter(modifier)});
}

TerminalReport StringReport(TerminalReportKind kind, std::string_view body) {
  TerminalReport report;
  report.kind = kind;
  report.text = std::string(body);
  return report;
}

// "ESC P", "ESC ]", "ESC _", "ESC ^" or "ESC X", a body and BEL or ST (ESC \). Those two bytes alone are also
// Alt with a character, which the terminal sends without anything close behind.
Parse ParseString(std::string_view bytes, bool no_more_coming, TerminalReportKind kind) {
  const KeyPress alone = WithAlt(KeyPressForByte(static_cast<unsigned char>(bytes[1])));
  if (bytes.size() == 2) return no_more_coming ? Press(2, alone) : NeedMore();
  for (size_t at = 2; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x07) return Report(at + 1, StringReport(kind, bytes.substr(2, at - 2)));
    if (byte == 0x18 || byte == 0x1A) return Dropped(at + 1);  // CAN and SUB cancel a string
    if (byte == kEscape) {
      if (at + 1 == bytes.size()) {
        if (!no_more_coming) return NeedMore();
        return at == 2 ? Press(2, alone) : Dropped(bytes.size());
      }
      if (bytes[at + 1] == '\\') return Report(at + 2, StringReport(kind, bytes.substr(2, at - 2)));
      // An escape that starts something else: the two bytes were a key, or the string broke off.
      return at == 2 ? Press(2, alone) : Dropped(at);
    }
    if (at - 2 >= kLongestStringBytes) return Dropped(at);
  }
  return no_more_coming ? Dropped(bytes.size()) : NeedMore();
}

Parse ParseEscape(std::string_view bytes, const Context& context);

// ESC before a whole key sequence: that key with Alt, as some terminals send it.
Parse ParseEscapeBeforeSequence(std::string_view bytes, const Context& context) {
  const KeyPress alt_escape{NamedKey::kEscape, KeyModifiers{false, false, true}};
  if (bytes.size() == 2) return context.no_more_coming ? Press(2, alt_escape) : NeedMore();
  if (bytes[2] != '[' && bytes[2] != 'O') return Press(2, alt_escape);
  Parse inner = ParseEscape(bytes.substr(1), context);
  switch (inner.kind) {
    case Parse::Kind::kNeedMore:
      return inner;
    case Parse::Kind::kPress:
      inner.press.modifiers.alt = true;
      inner.consumed += 1;
      return inner;
    case Parse::Kind::kKey:
      inner.consumed += 1;
      return inner;
    default:
      return Press(1, KeyPress{NamedKey::kEscape, {}});  // Esc typed just before a report
  }
}

Parse ParseEscape(std::string_view bytes, const Context& context) {
  if (bytes.size() == 1) return context.no_more_coming ? Press(1, KeyPress{NamedKey::kEscape, {}}) : NeedMore();
  const auto second = static_cast<unsigned char>(bytes[1]);
  switch (second) {
    case '[':
      return ParseControlSequence(bytes, context);
    case 'O':
      return ParseSingleShift(bytes, context.no_more_coming);
    case 'P':
      return ParseString(bytes, context.no_more_coming, TerminalReportKind::kDeviceControlString);
    case ']':
      return ParseString(bytes, context.no_more_coming, TerminalReportKind::kOperatingSystemCommand);
    case '_':
    case '^':
    case 'X':
      return ParseString(bytes, context.no_more_coming, TerminalReportKind::kOtherString);
    case kEscape:
      return ParseEscapeBeforeSequence(bytes, context);
    default:
      break;
  }
  if (second >= 0x80) {
    // Alt with a character beyond ASCII: the PC keyboard has no key for it.
    const Utf8Read read = ReadUtf8Character(bytes.substr(1), context.no_more_coming);
    if (read.status == Utf8Status::kIncomplete) return NeedMore();
    return Dropped(1 + read.length);
  }
  return Press(2, WithAlt(KeyPressForByte(second)));
}

// A character typed beyond ASCII: kept when the PC code page has it.
Parse ParseTypedCharacter(std::string_view bytes, bool no_more_coming) {
  const Utf8Read read = ReadUtf8Character(bytes, no_more_coming);
  if (read.status == Utf8Status::kIncomplete) return NeedMore();
  if (read.status == Utf8Status::kInvalid) return Dropped(read.length);
  const std::optional<uint8_t> character = PcCharacterForTypedCodePoint(read.code_point);
  return character ? Key(read.length, CharacterKey(*character)) : Dropped(read.length);
}

Parse ParseOne(std::string_view bytes, const Context& context) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEscape) return ParseEscape(bytes, context);
  if (first >= 0x80) return ParseTypedCharacter(bytes, context.no_more_coming);
  return Press(1, KeyPressForByte(first));
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ns) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_feed_ns_ = now_ns;
}

void KeyDecoder::DecodeEvents(int64_t now_ns, std::vector<TerminalEvent>& events) {
  const bool no_more_coming = now_ns - last_feed_ns_ >= kSequenceWaitNs;
  size_t at = 0;
  while (at < pending_.size()) {
    const Context context{no_more_coming, cursor_position_reports_awaited_ > 0};
    Parse parse = ParseOne(std::string_view(pending_).substr(at), context);
    if (parse.kind == Parse::Kind::kNeedMore || parse.consumed == 0) break;
    at += parse.consumed;
    switch (parse.kind) {
      case Parse::Kind::kPress:
        if (const std::optional<PcKey> key = PcKeyFor(parse.press)) events.emplace_back(*key);
        break;
      case Parse::Kind::kKey:
        events.emplace_back(parse.key);
        break;
      case Parse::Kind::kReport:
        if (parse.report.kind == TerminalReportKind::kCursorPosition && cursor_position_reports_awaited_ > 0) {
          --cursor_position_reports_awaited_;
        }
        if (parse.report.kind == TerminalReportKind::kDeviceAttributes && parse.report.private_marker == '?') {
          cursor_position_reports_awaited_ = 0;
        }
        events.emplace_back(std::move(parse.report));
        break;
      default:
        break;
    }
  }
  pending_.erase(0, at);
}

void KeyDecoder::Decode(int64_t now_ns, KeyQueue& keys) {
  decoded_.clear();
  DecodeEvents(now_ns, decoded_);
  for (const TerminalEvent& event : decoded_) {
    if (const PcKey* key = std::get_if<PcKey>(&event)) keys.push_back(*key);
  }
}

int64_t KeyDecoder::PendingDeadlineNs() const { return pending_.empty() ? -1 : last_feed_ns_ + kSequenceWaitNs; }

void KeyDecoder::AwaitCursorPositionReport() { ++cursor_position_reports_awaited_; }

}  // namespace platform
