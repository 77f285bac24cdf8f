// The states of a sequence as its bytes come: the forms the key decoder
// reads, told apart by their introducers, and their caps.
#include "platform/display/terminal/sequence_frame.h"

namespace platform {
namespace {

constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kEscape = 0x1B;

bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool EndsString(unsigned char byte) { return byte == kBell || byte == kCancel || byte == kSubstitute; }
bool IsStringIntroducer(unsigned char byte) {
  return byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X';
}

}  // namespace

bool SequenceFrame::Discarding() const {
  return state_ == State::kDiscardingControlSequence || state_ == State::kDiscardingSingleShift ||
         state_ == State::kDiscardingString || state_ == State::kDiscardingStringEscape;
}

SequenceFrame::Step SequenceFrame::Introduce(State state) {
  state_ = state;
  introduced_ = true;
  return Step::kHeld;
}

SequenceFrame::Step SequenceFrame::Grow(State discarding, size_t longest_bytes) {
  if (++body_bytes_ <= longest_bytes) return Step::kHeld;
  state_ = discarding;
  return Step::kDropped;
}

SequenceFrame::Step SequenceFrame::Take(unsigned char byte) {
  switch (state_) {
    case State::kStart:
      if (byte == kEscape) {
        state_ = State::kEscape;
        return Step::kHeld;
      }
      state_ = State::kShort;
      return Step::kMayEnd;
    case State::kEscape:
      if (byte == '[') return Introduce(State::kControlSequenceFirst);
      if (byte == 'O') return Introduce(State::kSingleShift);
      if (IsStringIntroducer(byte)) return Introduce(State::kString);
      if (byte == kEscape) {
        state_ = State::kEscapeEscape;
        return Step::kHeld;
      }
      state_ = State::kShort;
      return Step::kMayEnd;
    case State::kEscapeEscape:
      if (byte == '[') return Introduce(State::kControlSequenceFirst);
      if (byte == 'O') return Introduce(State::kSingleShift);
      state_ = State::kShort;
      return Step::kMayEnd;
    case State::kControlSequenceFirst:
      // ESC [ [ letter (the Linux console) and ESC [ M and three bytes (X10 mouse) have a length of their own.
      if (byte == '[') {
        state_ = State::kShort;
        return Step::kHeld;
      }
      if (byte == 'M') {
        state_ = State::kMouseReport;
        return Step::kHeld;
      }
      state_ = State::kParameters;
      return Take(byte);
    case State::kParameters:
      if (IsParameterByte(byte)) {
        only_digits_ = only_digits_ && IsDigit(byte);
        return Grow(State::kDiscardingControlSequence, kLongestControlSequenceBytes);
      }
      if (byte == '$' && only_digits_ && body_bytes_ > 0) return Step::kMayEnd;  // rxvt's shifted keys end so
      if (IsIntermediateByte(byte)) {
        state_ = State::kIntermediates;
        return Grow(State::kDiscardingControlSequence, kLongestControlSequenceBytes);
      }
      return Step::kMayEnd;
    case State::kIntermediates:
      if (IsIntermediateByte(byte)) return Grow(State::kDiscardingControlSequence, kLongestControlSequenceBytes);
      return Step::kMayEnd;
    case State::kSingleShift:
      if (IsDigit(byte)) return Grow(State::kDiscardingSingleShift, kLongestControlSequenceBytes);
      return Step::kMayEnd;
    case State::kString:
      if (EndsString(byte)) return Step::kMayEnd;
      if (byte == kEscape) {
        state_ = State::kStringEscape;
        return Step::kHeld;
      }
      return Grow(State::kDiscardingString, kLongestStringBytes);
    case State::kMouseReport:
      return ++body_bytes_ < 3 ? Step::kHeld : Step::kMayEnd;
    case State::kStringEscape:
    case State::kShort:
      return Step::kMayEnd;
    case State::kDiscardingControlSequence:
      if (IsParameterByte(byte) || IsIntermediateByte(byte)) return Step::kDropped;
      // A control byte other than CAN and SUB breaks the sequence off, as it does one within the cap.
      state_ = State::kStart;
      return IsFinalByte(byte) || byte == kCancel || byte == kSubstitute ? Step::kDropped : Step::kRestart;
    case State::kDiscardingSingleShift:
      if (!IsDigit(byte)) state_ = State::kStart;  // the letter after the digits ends it, whatever it is
      return Step::kDropped;
    case State::kDiscardingString:
      if (EndsString(byte)) {
        state_ = State::kStart;
      } else if (byte == kEscape) {
        state_ = State::kDiscardingStringEscape;
        return Step::kHeld;
      }
      return Step::kDropped;
    case State::kDiscardingStringEscape:
      // ESC \ ends the string; an escape that begins anything else breaks it off and is read anew.
      state_ = State::kStart;
      return byte == '\\' ? Step::kDropped : Step::kRestart;
  }
  return Step::kMayEnd;
}

}  // namespace platform
