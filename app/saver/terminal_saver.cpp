// The terminal saver over the terminal display, shown picture-only, so that
// the main screen and the cursor are never touched, and wrapped so that any
// key ends it.
#include "app/saver/terminal_saver.h"

#include "app/saver/end_on_key_display.h"
#include "app/saver/saver_options.h"
#include "platform/display/terminal/terminal_graphics_presenter.h"
#include "platform/display/terminal/terminal_display.h"

namespace {

// The exit code when the terminal cannot show the show, as the program's own for a display that cannot show a mode.
constexpr int kCannotShowExitCode = 1;

}  // namespace

TerminalSaverOpening OpenTerminalSaver(const ModeChoice* mode) {
  TerminalSaverOpening opening;
  std::unique_ptr<platform::TerminalDisplay> terminal = platform::TerminalDisplay::Open();
  if (!terminal) {
    opening.exit_code = kCannotShowExitCode;
    opening.failure = "cannot start: no controlling terminal";
    return opening;
  }
  terminal->ShowPictureOnly();
  const platform::TerminalCapabilities capabilities = terminal->Capabilities();
  if (capabilities.colour_depth == platform::ColourDepth::kSixteen) {
    terminal->Shutdown(platform::VideoState{});
    opening.exit_code = kCannotShowExitCode;
    opening.failure = "this terminal shows fewer than 256 colours, and the lights need 256 (see TERM)";
    return opening;
  }
  // The rows the terminal gives a picture, as many as the largest mode's picture could use (the area never has more
  // rows than the picture, and no mode has more than the largest).
  const ModeChoice& largest = ModeTable.back();
  const int picture_rows =
      platform::FitPictureArea(terminal->Size(), capabilities.utf8, largest.screen_width, largest.screen_height)
          .grid_height;
  opening.mode = mode != nullptr ? mode : &LargestModeKeepingHalfItsRows(picture_rows);
  opening.display = std::make_unique<EndOnKeyDisplay>(std::move(terminal));
  return opening;
}
