// The one question the program asks the terminfo database: whether a
// terminal type's entry says it takes 24-bit colours. Kept apart because
// <term.h> defines a macro for every capability name.
#pragma once

#include <string>

namespace platform {

// True when the terminfo entry of `term` has the RGB capability (boolean, number or string); false when it lacks it
// or there is no such entry.
bool TerminfoHasDirectColour(const std::string& term);

}  // namespace platform
