// Graphics start-up: the driver is installed and registered on the first
// start-up only, then the chosen mode is opened; a failed open leaves the
// notice on the welcome page and ends the program.
#include <string_view>

#include "platform/console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime.h"
#include "show/mode_table.h"
#include "show/program_variables.h"
#include "show/show_program.h"

namespace {

constexpr std::string_view kNoticeLines[] = {
    "                                                         ",
    " Sorry, your display and/or video card is incompatible   ",
    " with this screen saver program. Oh, well; No harm done. ",
    "                                                         ",
};

// Steps shared by both start-ups: the driver mode from the menu key, the
// open, and the status that decides.
void OpenChosenMode() {
  CheckStack();
  for (const ModeChoice& choice : ModeTable) {
    if (MenuKey == choice.menu_key) DriverMode = choice.driver_mode;
  }
  OpenGraphics(DriverNumber, DriverMode, "");
  GraphStatus = ReadGraphStatus();
  if (GraphStatus != 0) ShowFailureNotice();
}

}  // namespace

void StartGraphicsFirstTime() {
  CheckStack();
  DriverNumber = InstallDriver("Bgi256", nullptr);
  RegisterDriver(Bgi256DriverImage());
  OpenChosenMode();
}

void StartGraphicsAgain() {
  CheckStack();
  OpenChosenMode();
}

void ShowFailureNotice() {
  CheckStack();
  CloseGraphics();
  for (std::string_view line : kNoticeLines) {
    WriteLine(line);
    CheckWriteResult();
  }
  EndProgram(1);
}
