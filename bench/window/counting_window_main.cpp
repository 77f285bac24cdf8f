// The program on the window display, with a display in between that counts
// show steps, pauses and the pause time asked for, and writes them with what
// the window display says it sent to standard error on SIGUSR1, for
// bench/window/run.sh and bench/window/run_wayland.sh.
// Usage: bench-window-show [--naive | --surface] [--renderer] [--prefill-steps N]
//   --naive: whole-picture conversion on every present
//   --surface: every change drawn into the surface and pushed, none straight into the X window
//   --renderer: an SDL renderer and a streaming texture even where the window has a surface of its own
//   --prefill-steps N: the show's first N steps unshown and unpaused, then real time
//                      ("prefilled" on standard error at the handover)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/prefill_display.h"
#include "platform/display/forwarding_display.h"
#include "platform/display/pause_and_step_counter.h"
#include "platform/display/real_clock.h"
#include "platform/display/window/open_window_display.h"
#include "platform/display/window/window_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

volatile sig_atomic_t counts_wanted = 0;

void WantCounts(int) { counts_wanted = 1; }

// Counts the show's steps and pauses on the way to the window display, and writes them with what the window sent.
class CountingDisplay : public platform::ForwardingDisplay {
 public:
  // Counts on the way to `window`, which it takes over.
  explicit CountingDisplay(std::unique_ptr<platform::WindowDisplay> window)
      : ForwardingDisplay(std::move(window)), window_(static_cast<platform::WindowDisplay&>(Inner())) {}

  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    counter_.NoteWait(deadline_ns, Inner().NowNs());
    return Inner().WaitUntil(video, deadline_ns, keys);
  }
  platform::EndRequest WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) override {
    WriteCountsIfWanted();
    return Inner().WaitForKey(video, keys);
  }
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    counter_.NoteStep();
    WriteCountsIfWanted();
    return Inner().PollKeys(video, keys);
  }
  void Shutdown(const platform::VideoState& video) override {
    WriteCounts();
    Inner().Shutdown(video);
  }

 private:
  void WriteCountsIfWanted() {
    if (!counts_wanted) return;
    counts_wanted = 0;
    WriteCounts();
  }
  void WriteCounts() {
    const platform::WindowPresentCounts sent = window_.PresentCounts();
    std::fprintf(
        stderr,
        "counts now_ns=%lld steps=%llu pauses=%llu requested_pause_ns=%lld pushes=%llu pushed_pixels=%llu "
        "drawn_pixels=%llu x_requests=%llu\n",
        static_cast<long long>(platform::MonotonicNowNs()), static_cast<unsigned long long>(counter_.Steps()),
        static_cast<unsigned long long>(counter_.Pauses()), static_cast<long long>(counter_.RequestedPauseNs()),
        static_cast<unsigned long long>(sent.surface_pushes), static_cast<unsigned long long>(sent.pushed_pixels),
        static_cast<unsigned long long>(sent.drawn_pixels), static_cast<unsigned long long>(sent.x_requests));
    std::fflush(stderr);
  }

  platform::WindowDisplay& window_;  // owned by the forwarding base
  platform::PauseAndStepCounter counter_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::WindowDisplayOptions options;
  uint64_t prefill_steps = 0;
  for (int argument = 1; argument < argc; ++argument) {
    if (std::strcmp(argv[argument], "--naive") == 0) {
      options.repaint_everything_each_present = true;
    } else if (std::strcmp(argv[argument], "--surface") == 0) {
      options.draw_into_x_window = false;
    } else if (std::strcmp(argv[argument], "--renderer") == 0) {
      options.canvas = platform::WindowCanvasChoice::kRenderer;
    } else if (std::strcmp(argv[argument], "--prefill-steps") == 0 && argument + 1 < argc) {
      prefill_steps = std::strtoull(argv[++argument], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: bench-window-show [--naive | --surface] [--renderer] [--prefill-steps N]\n");
      return 2;
    }
  }
  std::string why_not;
  std::unique_ptr<platform::Display> opened = platform::OpenWindowDisplay(options, why_not);
  std::unique_ptr<platform::WindowDisplay> window(dynamic_cast<platform::WindowDisplay*>(opened.release()));
  if (!window) {
    std::fprintf(stderr, "bench-window-show: no window: %s\n", why_not.c_str());
    return 1;
  }
  std::signal(SIGUSR1, WantCounts);
  std::unique_ptr<platform::Display> counting = std::make_unique<CountingDisplay>(std::move(window));
  static bench::PrefillDisplay display(std::move(counting), prefill_steps, [] {
    std::fprintf(stderr, "prefilled\n");
    std::fflush(stderr);
  });
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  RunShowProgram();
}
