// Drawing the progress bar: one line, rewritten in place with a carriage return.
#include "app/capture/progress_bar.h"

#include <cstdio>
#include <string>

#include "platform/display/real_clock.h"

namespace {
// Draws one line on standard error, first for the run up as a share of the starting time, then for
// the frames with an estimate of the time left. Both stages ask DueNow, which keeps a single time
// of the last drawing, so the redraw period also holds across the change between them. A drawing
// sets drawn_, and Clear erases the line only when it is set.
constexpr int64_t kRedrawPeriodNs = 200'000'000;
constexpr int kBarCells = 30;
// The run up looks at the clock only every so many waits: a wait takes well under a microsecond.
constexpr uint32_t kRunUpCallsBetweenLooks = 1u << 14;

std::string Bar(double fraction) {
  // Adding 0.5 before the cut rounds to the nearest cell: 0.25 gives 7.5 + 0.5, so 8 of 30. The
  // fraction must stay within 0 and 1, or one of the two lengths goes negative.
  const int filled = static_cast<int>(fraction * kBarCells + 0.5);
  return "[" + std::string(filled, '#') + std::string(kBarCells - filled, ' ') + "]";
}

// Drops the part of a second: 3725.9 s becomes 1:02:05.
std::string Clock(int64_t nanoseconds) {
  const int64_t seconds = nanoseconds / 1'000'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}
}  // namespace

ProgressBar::ProgressBar(bool shown, int64_t start_ns, int64_t frame_count)
    : shown_(shown), start_ns_(start_ns), frame_count_(frame_count) {}

bool ProgressBar::DueNow() {
  const int64_t now_ns = platform::MonotonicNowNs();
  if (last_drawn_ns_ >= 0 && now_ns - last_drawn_ns_ < kRedrawPeriodNs) return false;
  last_drawn_ns_ = now_ns;
  return true;
}

void ProgressBar::NoteRunUp(int64_t show_time_ns) {
  // The order matters: a start of 0 must leave before the division, and the call count spares most
  // calls the clock reading in DueNow.
  if (!shown_ || start_ns_ == 0 || ++run_up_calls_ % kRunUpCallsBetweenLooks != 0 || !DueNow()) return;
  const double fraction = static_cast<double>(show_time_ns) / static_cast<double>(start_ns_);
  std::fprintf(stderr, "\r%s reaching the show's %s: %s  ", Bar(fraction).c_str(), Clock(start_ns_).c_str(),
               Clock(show_time_ns).c_str());
  drawn_ = true;
}

void ProgressBar::NoteFrames(int64_t frames_done) {
  if (!shown_) return;
  const int64_t now_ns = platform::MonotonicNowNs();
  if (frames_started_ns_ < 0) frames_started_ns_ = now_ns;
  // The last frame skips the period check, so the finished count is drawn even right after another
  // drawing.
  if (frames_done < frame_count_ && !DueNow()) return;
  const double fraction = static_cast<double>(frames_done) / static_cast<double>(frame_count_);
  std::string left = "--:--:--";
  if (frames_done > 0) {
    // The average counts from the first call here, leaving out the run up: 100 of 400 frames in 10
    // s leave 300 at 0.1 s, so 0:00:30.
    const double per_frame_ns = static_cast<double>(now_ns - frames_started_ns_) / static_cast<double>(frames_done);
    left = Clock(static_cast<int64_t>(per_frame_ns * static_cast<double>(frame_count_ - frames_done)));
  }
  std::fprintf(stderr, "\r%s %lld/%lld frames, %s left  ", Bar(fraction).c_str(), static_cast<long long>(frames_done),
               static_cast<long long>(frame_count_), left.c_str());
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}
