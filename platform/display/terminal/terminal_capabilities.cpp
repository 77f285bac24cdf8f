// Terminal capabilities from TERM, COLORTERM and the locale. Terminals are
// assumed to have 256 colours unless their name says they have fewer.
#include "platform/display/terminal/terminal_capabilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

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

// Terminal types known to show fewer than 256 colours.
bool NamesFewColours(std::string_view term) {
  constexpr std::string_view kFewColourPrefixes[] = {"linux", "vt", "dumb", "cons", "ansi", "pcansi", "sun", "cygwin"};
  constexpr std::string_view kFewColourSuffixes[] = {"-16color", "-8color", "-color", "-mono", "-m", "-old"};
  if (term.empty()) return true;
  for (std::string_view prefix : kFewColourPrefixes) {
    if (StartsWith(term, prefix)) return true;
  }
  for (std::string_view suffix : kFewColourSuffixes) {
    if (EndsWith(term, suffix)) return true;
  }
  return false;
}

std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

TerminalCapabilities JudgeCapabilities(std::string_view term, std::string_view colour_term, std::string_view locale) {
  TerminalCapabilities capabilities;
  const std::string term_lowered = Lowered(term);
  const std::string colour_term_lowered = Lowered(colour_term);
  if (colour_term_lowered == "truecolor" || colour_term_lowered == "24bit" || EndsWith(term_lowered, "-direct")) {
    capabilities.colour_depth = ColourDepth::kTrueColour;
  } else if (term_lowered.find("256col") != std::string::npos || !NamesFewColours(term_lowered)) {
    capabilities.colour_depth = ColourDepth::kIndexed256;
  }
  const std::string locale_lowered = Lowered(locale);
  capabilities.utf8 =
      locale_lowered.find("utf-8") != std::string::npos || locale_lowered.find("utf8") != std::string::npos;
  return capabilities;
}

TerminalCapabilities CapabilitiesFromEnvironment() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = EnvironmentValue(name);
    if (!locale.empty()) break;
  }
  return JudgeCapabilities(EnvironmentValue("TERM"), EnvironmentValue("COLORTERM"), locale);
}

}  // namespace platform
