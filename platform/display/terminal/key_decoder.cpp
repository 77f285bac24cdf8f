// Where a terminal's sequences begin and end, as bytes arrive in pieces:
// escape sequences, strings, mouse reports and UTF-8 characters, and the wait
// before an escape byte alone counts as the Esc key. Each byte is taken once
// by the sequence's frame; a sequence is read when a byte may end it.
#include "platform/display/terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "platform/display/keyboard/code_page_437.h"
#include "platform/display/keyboard/pc_keyboard.h"
#include "platform/display/keyboard/utf8.h"
#include "platform/display/terminal/key_sequences.h"

namespace platform {
namespace {

constexpr unsigned char kEscape = 0x1B;
// The storage kept for bytes not yet decoded is given back above this, after a flood.
constexpr size_t kMostKeptCapacityBytes = 4 * kLongestStringBytes;

// The outcome of reading one key or report from the front of the bytes.
struct Parse {
  enum class Kind : uint8_t {
    kNeedMore,  // the bytes may be the start of a longer sequence
    kDropped,   // `consumed` bytes mean nothing: a cut-off report, a character the PC has no code for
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
  bool alt_sets_eighth_bit;
};

Parse NeedMore() { return Parse{}; }

Parse Outcome(Parse::Kind kind, size_t consumed) {
  Parse parse;
  parse.kind = kind;
  parse.consumed = consumed;
  return parse;
}

Parse Dropped(size_t consumed) { return Outcome(Parse::Kind::kDropped, consumed); }

Parse Press(size_t consumed, KeyPress press) {
  Parse parse = Outcome(Parse::Kind::kPress, consumed);
  parse.press = press;
  return parse;
}

Parse Key(size_t consumed, PcKey key) {
  Parse parse = Outcome(Parse::Kind::kKey, consumed);
  parse.key = key;
  return parse;
}

Parse Unknown(size_t consumed) { return Key(consumed, kUnknownKey); }

Parse Report(size_t consumed, TerminalReport report) {
  Parse parse = Outcome(Parse::Kind::kReport, consumed);
  parse.report = std::move(report);
  return parse;
}

KeyPress WithAlt(KeyPress press) {
  press.modifiers.alt = true;
  return press;
}

bool IsBareNumber(std::string_view bytes) {
  return !bytes.empty() &&
         std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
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
    const NamedKey key = LinuxConsoleKey(bytes[3]);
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
  const ControlSequence sequence =
      ReadControlSequence(bytes.substr(2, parameters_end - 2), end > parameters_end ? bytes[end - 1] : 0, bytes[end]);
  const size_t consumed = end + 1;
  const SequenceMeaning meaning = MeaningOf(sequence, context.cursor_position_report_awaited);
  switch (meaning.kind) {
    case SequenceMeaning::Kind::kPress:
      return Press(consumed, meaning.press);
    case SequenceMeaning::Kind::kCharacter:
      return Key(consumed, CharacterKey(meaning.character));
    case SequenceMeaning::Kind::kUnknownKey:
      return Unknown(consumed);
    case SequenceMeaning::Kind::kNoKey:
      return Dropped(consumed);
    case SequenceMeaning::Kind::kReport:
      break;
  }
  return Report(consumed, ReportForControlSequence(sequence));
}

// "ESC O letter", with an optional modifier number before the letter.
Parse ParseSingleShift(std::string_view bytes, bool no_more_coming) {
  size_t at = 2;
  int modifier = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    modifier = std::min(modifier * 10 + (bytes[at] - '0'), kLargestControlSequenceParameter);
    ++at;
  }
  if (at == bytes.size()) {
    if (!no_more_coming) return NeedMore();
    return at == 2 ? Press(2, WithAlt(KeyPressForByte('O'))) : Unknown(at);
  }
  const KeyPress press = KeyPressForSingleShift(bytes[at], modifier);
  if (press.key == NamedKey::kNone) return Unknown(at + 1);
  return Press(at + 1, press);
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
  // Alt with a-z and the five after them, the eighth bit set: 0xE0-0xFF, the low half of which would begin UTF-8.
  if (context.alt_sets_eighth_bit && first >= 0xE0) return Press(1, WithAlt(KeyPressForByte(first & 0x7F)));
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
  for (;;) {
    while (taken_ < pending_.size()) {
      ++bytes_examined_;
      switch (frame_.Take(static_cast<unsigned char>(pending_[taken_++]))) {
        case SequenceFrame::Step::kHeld:
          break;
        case SequenceFrame::Step::kMayEnd:
          ReadFrame(false, events);
          break;
        case SequenceFrame::Step::kDropped:
          frame_start_ = taken_;
          break;
        case SequenceFrame::Step::kRestart:
          frame_.Reset();
          taken_ = frame_start_;
          break;
      }
    }
    if (frame_start_ == taken_ && !frame_.Discarding()) break;
    if (now_ns - last_feed_ns_ < WaitNs()) break;
    // The rest did not come: what is held counts as it stands, and a sequence past its cap ends where it stopped.
    if (frame_.Discarding()) {
      frame_.Reset();
      frame_start_ = taken_;
    } else {
      ReadFrame(true, events);
    }
  }
  pending_.erase(0, frame_start_);
  taken_ -= frame_start_;
  frame_start_ = 0;
  if (pending_.capacity() > kMostKeptCapacityBytes) pending_.shrink_to_fit();
}

void KeyDecoder::ReadFrame(bool no_more_coming, std::vector<TerminalEvent>& events) {
  const std::string_view bytes = std::string_view(pending_).substr(frame_start_, taken_ - frame_start_);
  const Context context{no_more_coming, cursor_position_reports_awaited_ > 0, alt_sets_eighth_bit_};
  Parse parse = ParseOne(bytes, context);
  bytes_examined_ += bytes.size();
  if (parse.kind == Parse::Kind::kNeedMore && !no_more_coming) return;
  // The bytes after what the sequence took are read anew: a byte that broke it off, or a key after a lone Esc.
  frame_start_ += std::clamp<size_t>(parse.consumed, 1, bytes.size());
  taken_ = frame_start_;
  frame_.Reset();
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

int64_t KeyDecoder::WaitNs() const {
  return frame_.Introduced() || frame_.Discarding() ? kIntroducedSequenceWaitNs : kSequenceWaitNs;
}

void KeyDecoder::Decode(int64_t now_ns, KeyQueue& keys) {
  decoded_.clear();
  DecodeEvents(now_ns, decoded_);
  for (const TerminalEvent& event : decoded_) {
    if (const PcKey* key = std::get_if<PcKey>(&event)) keys.push_back(*key);
  }
}

int64_t KeyDecoder::PendingDeadlineNs() const {
  return pending_.empty() && !frame_.Discarding() ? -1 : last_feed_ns_ + WaitNs();
}

void KeyDecoder::AwaitCursorPositionReport() { ++cursor_position_reports_awaited_; }

}  // namespace platform
