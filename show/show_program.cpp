// The program's main routine: start-up, then the menu loop with its dispatch
// to graphics, the show and the farewell.
#include "show/show_program.h"

#include "platform/console/console.h"
#include "platform/runtime.h"
#include "show/mode_table.h"
#include "show/program_variables.h"

namespace {

constexpr uint8_t kWelcomeColour = 14;     // yellow
constexpr uint8_t kWelcomeBackground = 5;  // magenta

}  // namespace

void RunShowProgram() {
  CheckStack();
  InstallSystemErrorHandling();
  ShowKey = 'A';
  SetTextColour(kWelcomeColour);
  SetTextBackground(kWelcomeBackground);
  for (;;) {
    DrawWelcomePage();
    MenuKey = ReadKeyChar();
    bool mode_chosen = false;
    for (const ModeChoice& choice : ModeTable) {
      if (MenuKey == choice.menu_key) {
        ScreenWidth = choice.screen_width;
        ScreenHeight = choice.screen_height;
        PauseBound = choice.pause_bound_ms;
        mode_chosen = true;
        break;
      }
    }
    if (!mode_chosen) {
      if (MenuKey == '5') SayFarewell();
      continue;
    }
    if (ShowKey == 'B' || ShowKey == 'b') {
      StartGraphicsAgain();
    } else {
      StartGraphicsFirstTime();
    }
    RunLightShow();
  }
}
