// What a terminal sends of its own accord or in answer to a query (mouse,
// focus, cursor position, query answers, paste markers), read into its parts
// so that a consumer can act on it; keys are not reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a terminal sends of its own accord or in answer to a query, rather than for a key.
enum class TerminalReportKind : uint8_t {
  kMouse,                   // ESC [ M b x y (X10), ESC [ < b ; x ; y M or m (SGR), ESC [ b ; x ; y M (urxvt)
  kFocusIn,                 // ESC [ I
  kFocusOut,                // ESC [ O
  kCursorPosition,          // ESC [ row ; column R, or ESC [ ? row ; column R
  kDeviceAttributes,        // ESC [ ? ... c (primary) or ESC [ > ... c (secondary)
  kModeState,               // ESC [ ? mode ; state $ y, the answer to DECRQM
  kPasteStart,              // ESC [ 200 ~
  kPasteEnd,                // ESC [ 201 ~
  kOtherControlSequence,    // any other control sequence that names no key, e.g. a window size report
  kDeviceControlString,     // ESC P ... ST, e.g. XTGETTCAP's ESC P 1 + r ... ESC backslash
  kOperatingSystemCommand,  // ESC ] ... BEL or ST, e.g. the answer to a colour query
  kOtherString,             // ESC _ (APC), ESC ^ (PM) or ESC X (SOS) ... ST
};

struct TerminalReport {
  TerminalReportKind kind = TerminalReportKind::kOtherControlSequence;
  char private_marker = 0;      // a control sequence's '<', '=', '>' or '?' before its parameters; 0 without
  char intermediate = 0;        // a control sequence's last intermediate byte, e.g. the '$' of "$y"; 0 without
  char final_byte = 0;          // a control sequence's final byte
  std::vector<int> parameters;  // a control sequence's numbers (an empty one as 0); X10 mouse: button, column, row
  std::string text;             // a string's body, without its introducer and terminator
  bool operator==(const TerminalReport& other) const {
    return kind == other.kind && private_marker == other.private_marker && intermediate == other.intermediate &&
           final_byte == other.final_byte && parameters == other.parameters && text == other.text;
  }
};

}  // namespace platform
