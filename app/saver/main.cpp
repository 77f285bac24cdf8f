// The screen saver's entry: reads the options, opens the display it is to
// draw on (a window, the terminal), starts the platform there and runs the show.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/saver/end_with_daemon.h"
#include "app/saver/output_savers.h"
#include "app/saver/saver_options.h"
#include "app/saver/saver_program.h"
#include "app/saver/start_point.h"
#include "app/saver/terminal_saver.h"
#include "platform/display/idle_saver/output_saver_display.h"
#include "platform/display/window/open_window_display.h"
#include "platform/machine.h"

namespace {

// The exit code for a wrong command line or a window that is not there, with nothing drawn.
constexpr int kUsageExitCode = 2;
// Kept apart from the usage code so that a caller can tell a display that failed to open from a
// wrong command line or a missing window.
constexpr int kNoDisplayExitCode = 1;

// Hands the exit code back so that main can report and leave in one return statement.
int Refuse(int exit_code, const std::string& reason) {
  std::fprintf(stderr, "dazzle-beads-saver: %s\n", reason.c_str());
  return exit_code;
}

// Only the saver's own window takes input, where a key or button ends it. The root window and a
// window given by its id are opened with input off. The caller must have dealt with the terminal
// and Wayland kinds before, because any kind not tested here is opened by window_id.
platform::WindowOpening OpenDisplay(const SaverWindow& window) {
  platform::WindowDisplayOptions options;
  options.let_desktop_idle = true;
  options.keep_last_screen = false;
  if (window.kind == SaverWindow::Kind::kOwnWindow) {
    options.input = platform::WindowInput::kEndOnKeyOrButton;
    return platform::OpenOwnWindowDisplay(options);
  }
  options.input = platform::WindowInput::kNone;
  if (window.kind == SaverWindow::Kind::kRoot) return platform::OpenWindowDisplayOnRoot(options);
  return platform::OpenWindowDisplayInto(window.window_id, options);
}

}  // namespace

int main(int argument_count, char** arguments) {
  // Read before anything else: EndWithDaemon later compares it with the parent of that moment, and
  // a parent that went in between would be missed if this were read late.
  const pid_t parent_at_start = getppid();
  const SaverOptionsParse parse =
      ParseSaverOptions(std::vector<std::string>(arguments + 1, arguments + argument_count));
  if (!parse.Valid()) return Refuse(kUsageExitCode, parse.error);
  if (parse.options.help) {
    std::fputs(SaverHelpText().c_str(), stdout);
    return 0;
  }
  // Either variable may be unset, in which case getenv passes a null pointer on.
  const SaverWindow window =
      ChooseSaverWindow(parse.options, std::getenv("XSCREENSAVER_WINDOW"), std::getenv("WAYLAND_DISPLAY"));
  if (!window.error.empty()) return Refuse(kUsageExitCode, window.error);
  if (window.kind == SaverWindow::Kind::kTerminal) {
    TerminalSaverOpening terminal = OpenTerminalSaver(parse.options.mode);
    if (!terminal.display) return Refuse(terminal.exit_code, terminal.failure);
    // Static, so the machine is not tied to main's stack frame and lasts until the process exits.
    static platform::Machine machine(*terminal.display);
    platform::StartPlatform(machine);
    // No return follows, so this relies on the show ending the process itself; otherwise control
    // would run on to the window code below.
    RunScreenSaver(*terminal.mode, StartDrawsFor(0, 0, 0));
  }
  if (window.kind == SaverWindow::Kind::kWaylandOutputs) {
    std::string failure;
    // The failure text and the exit code are independent here: the text is printed when there is
    // one, and the code is returned either way.
    const int exit_code = RunOutputSavers(
        [&](const std::string& output_name) { return OutputSaverArguments(parse.options, output_name); }, failure);
    if (!failure.empty()) std::fprintf(stderr, "dazzle-beads-saver: %s\n", failure.c_str());
    return exit_code;
  }
  if (window.kind == SaverWindow::Kind::kWaylandOutput) {
    platform::OutputSaverOpening output = platform::OpenOutputSaverDisplay(window.output_name);
    if (!output.display) return Refuse(output.exit_code, output.failure);
    // A mode named in the options wins; without one the width of this output decides, so outputs
    // of different widths can get different modes.
    const ModeChoice& mode =
        parse.options.mode != nullptr ? *parse.options.mode : LargestModeFitting(output.place.width);
    static platform::Machine machine(*output.display);
    platform::StartPlatform(machine);
    // Outputs have no X screens: each lies at its own place of one layout.
    RunScreenSaver(mode, StartDrawsFor(0, output.place.x, output.place.y));
  }
  // Asked for before the display is opened, so that a daemon that goes during the opening takes
  // this process with it. Only a saver started by the daemon asks; one started by hand may outlive
  // its parent.
  if (window.started_by_daemon) EndWithDaemon(parent_at_start);
  platform::WindowOpening opening = OpenDisplay(window);
  if (!opening.display) {
    // A window that is not there ends with 2, any other failure to open with 1.
    return Refuse(opening.window_missing ? kUsageExitCode : kNoDisplayExitCode, "cannot start: " + opening.failure);
  }
  const ModeChoice& mode =
      parse.options.mode != nullptr ? *parse.options.mode : LargestModeFitting(opening.place.width);
  static platform::Machine machine(*opening.display);
  platform::StartPlatform(machine);
  // The screen number goes in along with the position, as two X screens can each have a window at
  // 0, 0.
  RunScreenSaver(mode, StartDrawsFor(opening.place.screen, opening.place.x, opening.place.y));
}
