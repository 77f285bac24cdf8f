// The welcome page: the program's text and its menu of modes, cursor left
// behind the prompt.
#include <string_view>

#include "platform/console/console.h"
#include "platform/runtime.h"
#include "show/show_program.h"

namespace {

// The 20 entries, the empty one included, fill screen rows 3 to 22 of the 25. Adding or removing a
// row above the prompt, or changing the prompt's length, moves the spot that the last PlaceCursor
// must name. The menu rows are plain text, so a changed mode needs its entry in ModeTable changed
// too; key 5 is handled in RunShowProgram.
constexpr std::string_view kWelcomeRows[] = {
    " Welcome to \"Dazzle Beads\"! While it's running, if you press N (for \"new\") you",
    " you blank the screen and start all over again. If you press any key besides B",
    " or N, you exit to DOS. If you have enough video ram as shown below, you will",
    " see up to 262,144 colors over a period of time. Even though this program shows",
    " only up to 256 colors at any one instant in time, the palette is \"rotated\" or",
    " \"cycled\", if you will, through 18 bits or 256k true color! (Over time though).",
    " Dazzle Beads is designed around a Christmas lights theme, in terms of a set of",
    " decoration lights. The video modes are in the menu below. This is version 5.5",
    " of the program. Also, you will see an occasional short flicker at the screen,",
    " this is intended. It's in one of 262,144 shades also. This is all meant to be",
    " very relaxing like soft music. If you press the B key (for Back to this menu),",
    " you can return to this menu to choose another video mode, or exit the program.",
    " Choose a mode; 1 through 5 now to begin.....",
    "",
    " 1) Run Dazzle Beads at  320x200 (needs 256 k ram on the video card)",
    " 2) Run Dazzle Beads at  640x480 (needs 512 k ram on the video card)",
    " 3) Run Dazzle Beads at  800x600 (needs 1 meg ram on the video card)",
    " 4) Run Dazzle Beads at 1024x768 (needs 1 meg ram on the video card)",
    " 5) Exit this program",
    " Remember, press B or N during the show if you like, any other key exits",
};

}  // namespace

void DrawWelcomePage() {
  CheckStack();
  // No colour is chosen here: RunShowProgram sets both once before its loop, and the loop draws
  // this page again after a key that picks nothing.
  ClearTextScreen();
  PlaceCursor(1, 3);
  for (std::string_view row : kWelcomeRows) {
    WriteLine(row);
    CheckWriteResult();
  }
  // The prompt is the 13th entry, so its row is 3 + 12 = 15; its text is 45 characters long, which
  // makes column 46 the first one behind it.
  PlaceCursor(46, 15);
}
