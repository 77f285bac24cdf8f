// ncurses' low-level terminfo reader (libtinfo): the entry is loaded, read
// and freed again, so nothing of it stays in the process.
#include "platform/display/terminal/terminfo_lookup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform {

bool TerminfoHasDirectColour(const std::string& term) {
  if (term.empty()) return false;
  TERMINAL* previous = cur_term;
  int status = 0;
  // With a status to fill, a missing entry is reported there instead of on standard error.
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
    set_curterm(previous);
    return false;
  }
  char name[] = "RGB";
  const char* text = tigetstr(name);
  const bool direct =
      tigetflag(name) > 0 || tigetnum(name) > 0 || (text != nullptr && text != reinterpret_cast<char*>(-1));
  del_curterm(set_curterm(previous));
  return direct;
}

}  // namespace platform
