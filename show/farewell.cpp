// The farewell: back to text, one line with a blinking ending, the
// interrupt handling given back, exit code 0.
#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime.h"
#include "show/show_program.h"

void SayFarewell() {
  CheckStack();
  CloseGraphics();
  SetTextColour(7);
  SetTextBackground(0);
  ClearTextScreen();
  SetTextColour(11);
  SetTextBackground(1);
  PlaceCursor(1, 4);
  WriteText(" I'm glad you tried Dazzle Beads");
  CheckWriteResult();
  SetTextColour(139);
  WriteLine("! ");
  CheckWriteResult();
  WriteLine("");
  CheckWriteResult();
  RestoreSystemErrorHandling();
  EndProgram(0);
}
