// The program on the window display, with a display in between that counts
// show steps, pauses and the pause time asked for, and writes them with the
// window's own counts of what it sent to standard error on SIGUSR1, for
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
#include "platform/display/real_clock.h"
#include "platform/display/window/open_window_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

volatile sig_atomic_t counts_wanted = 0;

void WantCounts(int) { counts_wanted = 1; }

class CountingDisplay : public platform::Display {
 public:
  CountingDisplay(std::unique_ptr<platform::Display> inner, const platform::WindowPresentCounts& sent)
      : inner_(std::move(inner)), sent_(sent) {}

  int64_t NowNs() override { return inner_->NowNs(); }
  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    if (deadline_ns != last_deadline_ns_) {
      last_deadline_ns_ = deadline_ns;
      ++pauses_;
      requested_pause_ns_ += deadline_ns - inner_->NowNs();
    }
    return inner_->WaitUntil(video, deadline_ns, keys);
  }
  platform::EndRequest WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) override {
    WriteCountsIfWanted();
    return inner_->WaitForKey(video, keys);
  }
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    ++steps_;
    WriteCountsIfWanted();
    return inner_->PollKeys(video, keys);
  }
  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override {
    return inner_->OpenGraphicsScreen(width, height);
  }
  void CloseGraphicsScreen() override { inner_->CloseGraphicsScreen(); }
  void Shutdown(const platform::VideoState& video) override {
    WriteCounts();
    inner_->Shutdown(video);
  }

 private:
  void WriteCountsIfWanted() {
    if (!counts_wanted) return;
    counts_wanted = 0;
    WriteCounts();
  }
  void WriteCounts() {
    std::fprintf(stderr,
                 "counts now_ns=%lld steps=%llu pauses=%llu requested_pause_ns=%lld presents=%llu pushes=%llu "
                 "pushed_pixels=%llu drawn_pixels=%llu x_requests=%llu\n",
                 static_cast<long long>(platform::MonotonicNowNs()), static_cast<unsigned long long>(steps_),
                 static_cast<unsigned long long>(pauses_), static_cast<long long>(requested_pause_ns_),
                 static_cast<unsigned long long>(sent_.presents), static_cast<unsigned long long>(sent_.surface_pushes),
                 static_cast<unsigned long long>(sent_.pushed_pixels),
                 static_cast<unsigned long long>(sent_.drawn_pixels),
                 static_cast<unsigned long long>(sent_.x_requests));
    std::fflush(stderr);
  }

  std::unique_ptr<platform::Display> inner_;
  const platform::WindowPresentCounts& sent_;
  int64_t last_deadline_ns_ = -1;
  uint64_t steps_ = 0;
  uint64_t pauses_ = 0;
  int64_t requested_pause_ns_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  static platform::WindowPresentCounts sent;
  platform::WindowDisplayOptions options;
  options.counts = &sent;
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
  std::unique_ptr<platform::Display> window = platform::OpenWindowDisplay(options, why_not);
  if (!window) {
    std::fprintf(stderr, "bench-window-show: no window: %s\n", why_not.c_str());
    return 1;
  }
  std::signal(SIGUSR1, WantCounts);
  std::unique_ptr<platform::Display> counting = std::make_unique<CountingDisplay>(std::move(window), sent);
  static bench::PrefillDisplay display(std::move(counting), prefill_steps, [] {
    std::fprintf(stderr, "prefilled\n");
    std::fflush(stderr);
  });
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  RunShowProgram();
}
