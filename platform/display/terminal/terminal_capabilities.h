// What the terminal can show and how its keys arrive, judged from the
// environment it was started in (TERM, COLORTERM, terminfo, the locale) and
// from what the terminal itself answered to the start-up queries.
#pragma once

#include <optional>
#include <string>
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
  // Mode 2026 is known: a frame goes out between its brackets, which other terminals may complain of.
  bool synchronized_output = false;
  // xterm's modes for ESC before a key with Meta (1036) and with Alt (1039), found off: on while the program runs.
  bool set_meta_sends_escape = false;
  bool set_alt_sends_escape = false;
  // Meta sets the eighth bit of a typed character (xterm's mode 1034), on a terminal without UTF-8, where ESC for
  // Meta could not be set: a byte 0xE0-0xFF is Alt with the letter of its low seven bits.
  bool alt_sets_eighth_bit = false;
};

// What the environment says about the terminal.
struct TerminalEnvironment {
  std::string term;                     // TERM
  std::string colour_term;              // COLORTERM
  std::string locale;                   // the first set of LC_ALL, LC_CTYPE, LANG
  bool terminfo_direct_colour = false;  // the terminfo entry of TERM has the RGB capability
};

// A DEC private mode's state as DECRQM reports it.
enum class ModeState {
  kNotAsked,          // no answer came
  kNotRecognized,     // 0
  kSet,               // 1
  kReset,             // 2
  kPermanentlySet,    // 3
  kPermanentlyReset,  // 4
};

// What the terminal answered to the start-up queries; what it left unanswered stays as it is here.
struct TerminalAnswers {
  bool direct_colour = false;  // XTGETTCAP found RGB or Tc, or a truecolour SGR was read back with DECRQSS
  // The two-byte test character moved the cursor one column (true) or two (false).
  std::optional<bool> utf8;
  ModeState synchronized_output = ModeState::kNotAsked;  // mode 2026
  ModeState meta_sends_escape = ModeState::kNotAsked;    // mode 1036
  ModeState alt_sends_escape = ModeState::kNotAsked;     // mode 1039
  ModeState eight_bit_meta = ModeState::kNotAsked;       // mode 1034
  bool complete = false;  // the primary device attributes came, which the terminal answers after all the others
};

// Which questions the start-up asks the terminal: only what the environment leaves open, and only in forms the
// terminal named by TERM is known to take without showing them or complaining.
struct TerminalQuestions {
  bool direct_colour = false;  // XTGETTCAP RGB and Tc, DECRQSS of a truecolour SGR
  bool modes = false;          // DECRQM of modes 2026, 1036, 1039 and 1034
  bool utf8 = false;           // the cursor position after a two-byte character
  bool Any() const { return direct_colour || modes || utf8; }
};

// Judges the terminal from its environment and its answers.
TerminalCapabilities JudgeCapabilities(const TerminalEnvironment& environment, const TerminalAnswers& answers = {});
// What is worth asking a terminal in `environment`.
TerminalQuestions QuestionsFor(const TerminalEnvironment& environment);
// This process's environment, with TERM's terminfo entry looked up.
TerminalEnvironment EnvironmentOfThisProcess();

}  // namespace platform
