// The screen saver's program over the show's own routines and variables. The
// saver's display delivers no keys, so the show runs until a signal, a closed
// or destroyed window or a lost connection ends the program.
#include "app/saver/saver_program.h"

#include "platform/runtime.h"
#include "show/program_variables.h"
#include "show/show_program.h"

void RunScreenSaver(const ModeChoice& mode, uint32_t start_draws) {
  CheckStack();
  // No system-error handling: an interrupt must end a screen saver, not reach it as a key.
  MenuKey = mode.menu_key;
  ScreenWidth = mode.screen_width;
  ScreenHeight = mode.screen_height;
  PauseBound = mode.pause_bound_ms;
  for (uint32_t draw = 0; draw < start_draws; ++draw) RandomBelow(1);
  StartGraphicsFirstTime();
  RunLightShow();
  // The show returns only for B, which no saver's display delivers.
  EndProgram(0);
}
