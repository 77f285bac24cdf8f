// Terminal capabilities from TERM, COLORTERM, terminfo, the locale and the
// terminal's answers. Terminals are assumed to have 256 colours unless their
// name says they have fewer; the answers only ever add to what TERM allows.
#include "platform/display/terminal/terminal_capabilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/display/terminal/terminfo_lookup.h"

namespace platform {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
  return lowered;
}

// Terminals that are not xterm's kin: consoles, the DEC terminals and what imitates them. A query they do not
// know may come out on their screen as text (the Linux console prints the rest of an ESC P).
bool NamesPlainTerminal(std::string_view term) {
  constexpr std::string_view kPlainPrefixes[] = {"linux", "dumb", "cons", "ansi", "pcansi", "sun", "cygwin"};
  if (term.empty()) return true;
  // vt52, vt100, vt220..., but not vte (GNOME's terminals).
  if (StartsWith(term, "vt") && term.size() > 2 && std::isdigit(static_cast<unsigned char>(term[2]))) return true;
  return std::any_of(std::begin(kPlainPrefixes), std::end(kPlainPrefixes),
                     [&](std::string_view prefix) { return StartsWith(term, prefix); });
}

// Terminal types known to show fewer than 256 colours.
bool NamesFewColours(std::string_view term) {
  constexpr std::string_view kFewColourSuffixes[] = {"-16color", "-8color", "-color", "-mono", "-m", "-old"};
  if (term.find("256col") != std::string_view::npos) return false;
  return NamesPlainTerminal(term) || std::any_of(std::begin(kFewColourSuffixes), std::end(kFewColourSuffixes),
                                                 [&](std::string_view suffix) { return EndsWith(term, suffix); });
}

// GNU screen hands a device control string to the terminal outside it, which would answer for itself, not for
// screen (tmux passes none on).
bool NamesScreen(std::string_view term) { return StartsWith(term, "screen"); }

// st reports every control sequence it does not know on its standard error, DECRQM among them.
bool NamesSt(std::string_view term) { return term == "st" || StartsWith(term, "st-") || StartsWith(term, "stterm"); }

bool LocaleSaysUtf8(std::string_view locale) {
  const std::string lowered = Lowered(locale);
  return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}

bool EnvironmentSaysDirectColour(const TerminalEnvironment& environment) {
  const std::string colour_term = Lowered(environment.colour_term);
  return colour_term == "truecolor" || colour_term == "24bit" || EndsWith(Lowered(environment.term), "-direct") ||
         environment.terminfo_direct_colour;
}

// Known to the terminal and changeable: a mode the program may switch and put back.
bool Changeable(ModeState state) { return state == ModeState::kSet || state == ModeState::kReset; }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

TerminalCapabilities JudgeCapabilities(const TerminalEnvironment& environment, const TerminalAnswers& answers) {
  TerminalCapabilities capabilities;
  const std::string term = Lowered(environment.term);
  if (EnvironmentSaysDirectColour(environment)) {
    capabilities.colour_depth = ColourDepth::kTrueColour;
  } else if (!NamesFewColours(term)) {
    capabilities.colour_depth = answers.direct_colour ? ColourDepth::kTrueColour : ColourDepth::kIndexed256;
  }
  capabilities.utf8 = LocaleSaysUtf8(environment.locale) || answers.utf8.value_or(false);
  capabilities.synchronized_output = Changeable(answers.synchronized_output);
  capabilities.set_meta_sends_escape = answers.meta_sends_escape == ModeState::kReset;
  capabilities.set_alt_sends_escape = answers.alt_sends_escape == ModeState::kReset;
  const bool eight_bit_meta_on =
      answers.eight_bit_meta == ModeState::kSet || answers.eight_bit_meta == ModeState::kPermanentlySet;
  const bool meta_sends_escape = answers.meta_sends_escape == ModeState::kSet ||
                                 answers.meta_sends_escape == ModeState::kPermanentlySet ||
                                 capabilities.set_meta_sends_escape;
  capabilities.alt_sets_eighth_bit = !capabilities.utf8 && eight_bit_meta_on && !meta_sends_escape;
  return capabilities;
}

TerminalQuestions QuestionsFor(const TerminalEnvironment& environment) {
  const std::string term = Lowered(environment.term);
  TerminalQuestions questions;
  questions.direct_colour = !EnvironmentSaysDirectColour(environment) && !NamesFewColours(term) && !NamesScreen(term);
  questions.modes = !NamesPlainTerminal(term) && !NamesSt(term);
  // A terminal without cursor addressing could not show the program anyway; every other one reports the cursor.
  questions.utf8 = !LocaleSaysUtf8(environment.locale) && !term.empty() && term != "dumb";
  return questions;
}

TerminalEnvironment EnvironmentOfThisProcess() {
  TerminalEnvironment environment;
  environment.term = EnvironmentValue("TERM");
  environment.colour_term = EnvironmentValue("COLORTERM");
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    environment.locale = EnvironmentValue(name);
    if (!environment.locale.empty()) break;
  }
  environment.terminfo_direct_colour = TerminfoHasDirectColour(environment.term);
  return environment;
}

}  // namespace platform
