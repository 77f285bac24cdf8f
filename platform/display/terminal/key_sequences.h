// What terminals mean by the bytes and sequences they send for keys (xterm,
// VT, rxvt, Linux console, kitty): the named key with its modifiers, or, for
// a control sequence that names no key, the report it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/display/keyboard/named_key.h"
#include "platform/display/terminal/terminal_report.h"

namespace platform {

constexpr size_t kMostControlSequenceParameters = 16;
constexpr int kLargestControlSequenceParameter = 65535;  // larger numbers are read as this

// '<', '=', '>' and '?' before a control sequence's numbers: the sequence is private, and no key.
inline bool IsPrivateMarker(unsigned char byte) { return byte >= 0x3C && byte <= 0x3F; }

// The key a terminal means by one byte below 0x80: control characters are Ctrl with a key, DEL is Backspace.
KeyPress KeyPressForByte(unsigned char byte);

// The key of "ESC O `modifier_parameter` `letter`"; kNone for a letter that no key has.
KeyPress KeyPressForSingleShift(char letter, int modifier_parameter);

// The function key of the Linux console's "ESC [ [ `letter`"; kNone for a letter that no key has.
NamedKey LinuxConsoleKey(char letter);

// "ESC [ marker numbers intermediate final", read into its parts.
struct ControlSequence {
  char private_marker = 0;
  char intermediate = 0;
  char final_byte = 0;
  std::array<int, kMostControlSequenceParameters> numbers{};
  size_t count = 0;
  bool well_formed = true;  // false: a marker among the numbers, or too many of them

  // Parameter `index`, or `otherwise` when it is missing or 0 (a parameter's default).
  int Number(size_t index, int otherwise) const {
    return index < count && numbers[index] > 0 ? numbers[index] : otherwise;
  }
};

// Reads the marker and numbers from `parameter_bytes` (the bytes 0x30-0x3F after "ESC [").
ControlSequence ReadControlSequence(std::string_view parameter_bytes, char intermediate, char final_byte);

// What a complete control sequence means for the keyboard.
struct SequenceMeaning {
  enum class Kind : uint8_t {
    kReport,      // no key: a report of the terminal's (ReportForControlSequence)
    kPress,       // `press`
    kCharacter,   // `character`, a PC character the sequence gives by its code point
    kUnknownKey,  // shaped like a key, but naming none
    kNoKey,       // a key that the PC keyboard has no code for
  };
  Kind kind = Kind::kReport;
  KeyPress press;
  uint8_t character = 0;
};

// The meaning of `sequence`; "ESC [ 1 ; m R" is F3 with modifiers unless `cursor_position_report_awaited`.
SequenceMeaning MeaningOf(const ControlSequence& sequence, bool cursor_position_report_awaited);

// The report that `sequence`, which names no key, is.
TerminalReport ReportForControlSequence(const ControlSequence& sequence);

}  // namespace platform
