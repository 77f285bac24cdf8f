// The environment the terminal harnesses (tmux, xterm and st) run the
// program under test in: the terminal's name, locale and COLORTERM of the
// test's choosing, no desktop, and the start-up's wait for answers held open.
#pragma once

#include <string>

#include "platform/display/terminal/terminal_query.h"
#include "tests/support/shell_quoting.h"

namespace terminal_testing {

// Longer than any test runs: the start-up takes the terminal's answers however slow or busy the machine, for it
// waits only until they are complete (every terminal of these harnesses answers the device attributes).
constexpr int kHeldOpenAnswerWaitMs = 60'000;

// A shell `env` command that runs what follows it with that environment; `colour_term` empty leaves COLORTERM unset.
inline std::string ProgramEnvironment(const std::string& term, const std::string& locale,
                                      const std::string& colour_term) {
  using testing_support::ShellQuoted;
  return std::string("env -u LC_ALL -u LC_CTYPE -u DISPLAY -u WAYLAND_DISPLAY ") +
         (colour_term.empty() ? "-u COLORTERM" : "COLORTERM=" + ShellQuoted(colour_term)) +
         " TERM=" + ShellQuoted(term) + " LANG=" + ShellQuoted(locale) + " " + platform::kAnswerWaitVariable + "=" +
         std::to_string(kHeldOpenAnswerWaitMs);
}

}  // namespace terminal_testing
