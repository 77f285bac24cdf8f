// What the terminal can show, judged from the environment it was started in:
// how many colours (TERM, COLORTERM) and whether characters go out as UTF-8.
#pragma once

#include <string_view>

namespace platform {

enum class ColourDepth {
  kSixteen,     // the 16 ANSI colours only
  kIndexed256,  // the xterm 256-colour palette
  kTrueColour,  // 24-bit SGR colours
};

struct TerminalCapabilities {
  ColourDepth colour_depth = ColourDepth::kSixteen;
  bool utf8 = false;
};

// Judges the terminal from the values of TERM, COLORTERM and the first set of LC_ALL, LC_CTYPE, LANG.
TerminalCapabilities JudgeCapabilities(std::string_view term, std::string_view colour_term, std::string_view locale);
// The same, from this process's environment.
TerminalCapabilities CapabilitiesFromEnvironment();

}  // namespace platform
