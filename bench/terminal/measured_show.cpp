// The whole program on the terminal display, with a thin layer between the
// platform and the display that times every show step and every pause, and
// writes what it measured to a report file when the program ends.
// Usage: bench-terminal-show REPORT-FILE [--prefill-steps N] [--encoding NAME]
//   --prefill-steps N: the show's first N steps unshown and unpaused, then real
//                      time; REPORT-FILE.prefilled appears at the handover
//   --encoding NAME:   the picture as fewest-bytes (the display's own) or as
//                      upper-half-blocks (how earlier versions wrote it)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bench/prefill_display.h"
#include "platform/display/forwarding_display.h"
#include "platform/display/pause_and_step_counter.h"
#include "platform/display/terminal/terminal_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

// Passes every call on to the terminal display and takes notes on the way.
class MeasuringDisplay : public platform::ForwardingDisplay {
 public:
  MeasuringDisplay(std::unique_ptr<platform::TerminalDisplay> display, const char* report_path)
      : ForwardingDisplay(std::move(display)),
        terminal_(static_cast<platform::TerminalDisplay&>(Inner())),
        report_path_(report_path) {}

  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    counter_.NoteWait(deadline_ns, Inner().NowNs());
    return Inner().WaitUntil(video, deadline_ns, keys);
  }

  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    // The show polls once a step, at its end. The first second is left out: it holds the first frame, the whole
    // picture, which a long show pays once.
    counter_.NoteStep();
    const int64_t now_ns = Inner().NowNs();
    if (settle_until_ns_ < 0) settle_until_ns_ = now_ns + kSettleNs;
    if (now_ns < settle_until_ns_) return Inner().PollKeys(video, keys);
    const Notes notes{now_ns, counter_, terminal_.OutputStatistics()};
    if (!first_.has_value()) {
      first_ = notes;
      graphics_width_ = video.graphics_width;
    }
    last_ = notes;
    return Inner().PollKeys(video, keys);
  }

  void Shutdown(const platform::VideoState& video) override {
    Inner().Shutdown(video);
    FILE* report = std::fopen(report_path_, "w");
    if (report == nullptr) return;
    const Notes first = first_.value_or(Notes{});
    const Notes last = last_.value_or(first);
    std::fprintf(report, "graphics_width %d\n", graphics_width_);
    std::fprintf(report, "steps %llu\n", static_cast<unsigned long long>(last.counter.Steps() - first.counter.Steps()));
    std::fprintf(report, "elapsed_ns %lld\n", static_cast<long long>(last.poll_ns - first.poll_ns));
    std::fprintf(report, "requested_pause_ms %lld\n",
                 static_cast<long long>(last.counter.RequestedPauseMs() - first.counter.RequestedPauseMs()));
    std::fprintf(report, "bytes %llu\n",
                 static_cast<unsigned long long>(last.statistics.bytes_written - first.statistics.bytes_written));
    std::fprintf(report, "frames %llu\n",
                 static_cast<unsigned long long>(last.statistics.graphics_frames_written -
                                                 first.statistics.graphics_frames_written));
    std::fprintf(report, "frames_dropped %llu\n",
                 static_cast<unsigned long long>(last.statistics.graphics_frames_dropped -
                                                 first.statistics.graphics_frames_dropped));
    std::fclose(report);
  }

 private:
  // What was noted at a poll.
  struct Notes {
    int64_t poll_ns = 0;
    platform::PauseAndStepCounter counter;
    platform::TerminalOutputStatistics statistics;
  };

  platform::TerminalDisplay& terminal_;  // owned by the forwarding base
  const char* report_path_;
  static constexpr int64_t kSettleNs = 1'000'000'000;
  int64_t settle_until_ns_ = -1;
  platform::PauseAndStepCounter counter_;
  int graphics_width_ = 0;
  std::optional<Notes> first_;
  std::optional<Notes> last_;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t prefill_steps = 0;
  platform::GraphicsEncoding encoding = platform::GraphicsEncoding::kFewestBytes;
  bool usage_right = argc >= 2 && argc % 2 == 0;
  for (int at = 2; usage_right && at + 1 < argc; at += 2) {
    if (std::strcmp(argv[at], "--prefill-steps") == 0) {
      prefill_steps = std::strtoull(argv[at + 1], nullptr, 10);
    } else if (std::strcmp(argv[at], "--encoding") == 0 && std::strcmp(argv[at + 1], "fewest-bytes") == 0) {
      encoding = platform::GraphicsEncoding::kFewestBytes;
    } else if (std::strcmp(argv[at], "--encoding") == 0 && std::strcmp(argv[at + 1], "upper-half-blocks") == 0) {
      encoding = platform::GraphicsEncoding::kUpperHalfBlocks;
    } else {
      usage_right = false;
    }
  }
  if (!usage_right) {
    std::fprintf(stderr, "usage: %s REPORT-FILE [--prefill-steps N] [--encoding fewest-bytes|upper-half-blocks]\n",
                 argv[0]);
    return 2;
  }
  std::unique_ptr<platform::TerminalDisplay> terminal = platform::TerminalDisplay::Open();
  if (!terminal) {
    std::fprintf(stderr, "bench-terminal-show: no controlling terminal\n");
    return 1;
  }
  terminal->SetGraphicsEncoding(encoding);
  std::unique_ptr<platform::Display> measuring = std::make_unique<MeasuringDisplay>(std::move(terminal), argv[1]);
  static const std::string handover_marker_path = std::string(argv[1]) + ".prefilled";
  static bench::PrefillDisplay display(std::move(measuring), prefill_steps, [] {
    if (FILE* marker = std::fopen(handover_marker_path.c_str(), "w")) std::fclose(marker);
  });
  static platform::Machine machine(display);
  platform::StartPlatform(machine);
  RunShowProgram();
}
