// The capture's entry: reads the options, opens the hidden file and runs the
// whole show program on the capture display, with the keys a person would
// have typed for the screen asked.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/capture/capture_display.h"
#include "app/capture/capture_options.h"
#include "app/capture/capture_recording.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kCaptureFailedExitCode = 1;
constexpr char kFarewellMenuKey = '5';

// What a person typed at the welcome page: the mode's key for the show or its notice, 5 for the farewell.
std::vector<platform::ScriptedKey> KeysFor(const CaptureOptions& options) {
  switch (options.screen) {
    case CapturedScreen::kWelcome:
      return {};
    case CapturedScreen::kFarewell:
      return {platform::ScriptedKey{platform::CharacterKey(kFarewellMenuKey)}};
    case CapturedScreen::kShow:
    case CapturedScreen::kNotice:
      break;
  }
  return {platform::ScriptedKey{platform::CharacterKey(static_cast<uint8_t>(options.mode->menu_key))}};
}

}  // namespace

int main(int argument_count, char** arguments) {
  const CaptureOptionsParse parse =
      ParseCaptureOptions(std::vector<std::string>(arguments + 1, arguments + argument_count));
  if (!parse.Valid()) {
    std::fprintf(stderr, "dazzle-beads-capture: %s\n", parse.error.c_str());
    return kUsageExitCode;
  }
  const CaptureOptions& options = parse.options;
  if (options.help) {
    std::fputs(CaptureHelpText().c_str(), stdout);
    return 0;
  }
  // A file grown past the size limit is a write that fails, to be reported, not a reason to die with a core.
  std::signal(SIGXFSZ, SIG_IGN);

  const bool page = options.screen != CapturedScreen::kShow;
  int width = options.width;
  int height = options.height;
  if (options.native_size) {
    width = page ? platform::kTextPictureWidth : options.mode->screen_width;
    height = page ? platform::kTextPictureHeight : options.mode->screen_height;
  }
  CaptureRecording recording(options, width, height, isatty(STDERR_FILENO) == 1);
  if (!recording.Start()) {
    std::fprintf(stderr, "dazzle-beads-capture: %s\n", recording.Failure().c_str());
    return kCaptureFailedExitCode;
  }
  CapturePlan plan;
  plan.start_ns = options.at_ns;
  plan.frame_count = options.FrameCount();
  plan.frames_per_second = options.frames_per_second;
  plan.program_ends_on_page = options.screen == CapturedScreen::kNotice || options.screen == CapturedScreen::kFarewell;
  CaptureDisplay display(KeysFor(options), plan, recording);
  if (options.screen == CapturedScreen::kNotice) display.FailNextGraphicsOpen();
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  RunShowProgram();
}
