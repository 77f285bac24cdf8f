// Follows the sequence at the front of what a terminal sends one byte at a
// time, never looking back: whether a byte may end it, whether its
// introducer came, and whether it ran past its cap and is only discarded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A string (ESC P, ESC ] ...) whose body grows past this is discarded to its end, so that bytes that only looked
// like the start of one cannot hold back the keys after them for long, nor hold memory.
constexpr size_t kLongestStringBytes = 4096;
// The same for the bytes between a control sequence's introducer (ESC [, ESC O) and its final byte: more than
// sixteen numbers need.
constexpr size_t kLongestControlSequenceBytes = 256;

// The byte classes of a control sequence: parameters 0x30-0x3F, intermediates 0x20-0x2F, the final 0x40-0x7E.
inline bool IsParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
inline bool IsIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
inline bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

class SequenceFrame {
 public:
  // What a byte does to the sequence held so far.
  enum class Step : uint8_t {
    kHeld,     // it is held with the bytes before it; the sequence cannot have ended
    kMayEnd,   // it is held, and may end the sequence or break it off: the bytes held are read now
    kDropped,  // the sequence is past its cap: this byte and the bytes held are dropped, nothing of it is typed
    kRestart,  // a sequence past its cap ended before this byte: the bytes held are read anew from the start
  };

  // Takes the next byte of the sequence.
  Step Take(unsigned char byte);
  // Starts over for the sequence that begins with the next byte.
  void Reset() { *this = SequenceFrame(); }
  // True once an introducer came: the sequence is a terminal's, and its rest is waited for longer than for a key.
  bool Introduced() const { return introduced_; }
  // True while a sequence past its cap is discarded to its end.
  bool Discarding() const;

 private:
  enum class State : uint8_t {
    kStart,
    kEscape,                     // ESC
    kEscapeEscape,               // ESC ESC: Alt with a key's sequence, or Alt+Esc
    kControlSequenceFirst,       // ESC [
    kParameters,                 // ESC [ and parameter bytes
    kIntermediates,              // ... and intermediate bytes
    kSingleShift,                // ESC O and digits
    kString,                     // ESC P, ESC ], ESC _, ESC ^ or ESC X and a body
    kStringEscape,               // ... and an escape, which may begin its terminator
    kMouseReport,                // ESC [ M and up to three bytes
    kShort,                      // a sequence of a few bytes (UTF-8, the Linux console's keys)
    kDiscardingControlSequence,  // past the cap, until the final byte
    kDiscardingSingleShift,      // past the cap, until the letter
    kDiscardingString,           // past the cap, until BEL, CAN, SUB or ST
    kDiscardingStringEscape,     // ... and an escape, which may begin ST
  };

  Step Introduce(State state);
  Step Grow(State discarding, size_t longest_bytes);

  State state_ = State::kStart;
  bool introduced_ = false;
  bool only_digits_ = true;  // the parameters so far are a bare number, which rxvt may end with '$'
  size_t body_bytes_ = 0;
};

}  // namespace platform
