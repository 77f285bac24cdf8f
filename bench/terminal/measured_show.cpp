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
#include <string>

#include "bench/prefill_display.h"
#include "platform/display/terminal/terminal_display.h"
#include "platform/machine.h"
#include "show/show_program.h"

namespace {

// Passes every call on to the terminal display and takes notes on the way.
class MeasuringDisplay : public platform::Display {
 public:
  MeasuringDisplay(std::unique_ptr<platform::TerminalDisplay> display, const char* report_path)
      : display_(std::move(display)), report_path_(report_path) {}

  int64_t NowNs() override { return display_->NowNs(); }

  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override {
    if (deadline_ns != last_deadline_ns_) {
      // The pause as asked for, in whole milliseconds, as the program's own pause takes them.
      last_deadline_ns_ = deadline_ns;
      const int64_t left_ns = deadline_ns - display_->NowNs();
      if (polls_ > 0) requested_pause_ms_ += (left_ns + 999'999) / 1'000'000;
    }
    return display_->WaitUntil(video, deadline_ns, keys);
  }

  platform::EndRequest WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) override {
    return display_->WaitForKey(video, keys);
  }

  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override {
    // The show polls once a step, at its end. The first second is left out: it holds the first frame, the whole
    // picture, which a long show pays once.
    const int64_t now_ns = display_->NowNs();
    if (settle_until_ns_ < 0) settle_until_ns_ = now_ns + kSettleNs;
    if (now_ns < settle_until_ns_) return display_->PollKeys(video, keys);
    if (polls_ == 0) {
      first_poll_ns_ = now_ns;
      first_statistics_ = display_->OutputStatistics();
      graphics_width_ = video.graphics_width;
    }
    ++polls_;
    last_poll_ns_ = now_ns;
    pause_ms_at_last_poll_ = requested_pause_ms_;
    last_statistics_ = display_->OutputStatistics();
    return display_->PollKeys(video, keys);
  }

  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override {
    return display_->OpenGraphicsScreen(width, height);
  }
  void CloseGraphicsScreen() override { display_->CloseGraphicsScreen(); }

  void Shutdown(const platform::VideoState& video) override {
    display_->Shutdown(video);
    FILE* report = std::fopen(report_path_, "w");
    if (report == nullptr) return;
    std::fprintf(report, "graphics_width %d\n", graphics_width_);
    std::fprintf(report, "steps %llu\n", static_cast<unsigned long long>(polls_ > 0 ? polls_ - 1 : 0));
    std::fprintf(report, "elapsed_ns %lld\n", static_cast<long long>(last_poll_ns_ - first_poll_ns_));
    std::fprintf(report, "requested_pause_ms %lld\n", static_cast<long long>(pause_ms_at_last_poll_));
    std::fprintf(report, "bytes %llu\n",
                 static_cast<unsigned long long>(last_statistics_.bytes_written - first_statistics_.bytes_written));
    std::fprintf(report, "frames %llu\n",
                 static_cast<unsigned long long>(last_statistics_.graphics_frames_written -
                                                 first_statistics_.graphics_frames_written));
    std::fprintf(report, "frames_dropped %llu\n",
                 static_cast<unsigned long long>(last_statistics_.graphics_frames_dropped -
                                                 first_statistics_.graphics_frames_dropped));
    std::fclose(report);
  }

 private:
  std::unique_ptr<platform::TerminalDisplay> display_;
  const char* report_path_;
  static constexpr int64_t kSettleNs = 1'000'000'000;
  int64_t settle_until_ns_ = -1;
  int64_t last_deadline_ns_ = -1;
  int64_t requested_pause_ms_ = 0;
  int64_t pause_ms_at_last_poll_ = 0;
  uint64_t polls_ = 0;
  int64_t first_poll_ns_ = 0;
  int64_t last_poll_ns_ = 0;
  int graphics_width_ = 0;
  platform::TerminalOutputStatistics first_statistics_;
  platform::TerminalOutputStatistics last_statistics_;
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
