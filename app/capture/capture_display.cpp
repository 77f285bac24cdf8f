// The capture display. The show's video state stays as it is for the whole of
// a wait, so the frames whose times fall in a wait all show the state the
// wait was given; a background flash between two frames gets the next one,
// as on every display.
#include "app/capture/capture_display.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>

#include "app/capture/frame_times.h"

namespace {
constexpr int64_t kForeverNs = std::numeric_limits<int64_t>::max();
constexpr uint8_t kInterruptCharacter = 3;  // the key the run time makes of Ctrl-C
constexpr int kCaptureFailedExitCode = 1;

platform::MemoryDisplayOptions QuietMemory() {
  platform::MemoryDisplayOptions options;
  options.pause_log_limit = 0;  // hours of the show would fill memory with pause lengths nobody reads
  return options;
}

int InterruptOrTermination() {
  if (const int signal_number = platform::CaughtTerminationSignal(); signal_number != 0) return signal_number;
  return platform::TakeCountedInterrupts() > 0 ? SIGINT : 0;
}
}  // namespace

CaptureDisplay::CaptureDisplay(std::vector<platform::ScriptedKey> script, const CapturePlan& plan,
                               FrameRecorder& recorder)
    : memory_(std::move(script), QuietMemory()), plan_(plan), recorder_(recorder) {}

int64_t CaptureDisplay::NowNs() { return memory_.NowNs(); }

platform::EndRequest CaptureDisplay::PendingEnd(const platform::KeyQueue& keys) {
  if (end_.requested) return end_;
  const bool interrupt_read = std::any_of(
      keys.begin(), keys.end(), [](const platform::PcKey& key) { return key.character == kInterruptCharacter; });
  const int signal_number = interrupt_read ? SIGINT : InterruptOrTermination();
  // Kept, for the counted interrupt is taken once and Shutdown must still know what ended the capture.
  if (signal_number != 0) end_ = {true, 0, signal_number};
  return end_;
}

void CaptureDisplay::TakeFrames(const platform::VideoState& video, int64_t from_ns, int64_t until_ns) {
  if (end_.requested) return;
  if (until_ns <= plan_.start_ns) {
    recorder_.NoteRunUp(from_ns);
    return;
  }
  const bool graphics = video.mode == platform::ScreenMode::kGraphics;
  shown_.NoteBackground(video);
  while (next_frame_ < plan_.frame_count) {
    const int64_t frame_ns = FrameTimeNs(plan_.start_ns, plan_.frames_per_second, next_frame_);
    if (frame_ns >= until_ns) return;
    const platform::Palette& palette = graphics ? shown_.GraphicsShown(video) : video.palette;
    if (!recorder_.Record(video, frame_ns, palette)) {
      end_ = {true, kCaptureFailedExitCode, 0};
      return;
    }
    ++next_frame_;
    // A page held for minutes of frames must still end at once on Ctrl-C.
    if (const int signal_number = InterruptOrTermination(); signal_number != 0) {
      end_ = {true, 0, signal_number};
      return;
    }
  }
  whole_ = true;
  end_ = {true, 0, 0};
}

platform::EndRequest CaptureDisplay::WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                               platform::KeyQueue& keys) {
  if (const platform::EndRequest end = PendingEnd(keys); end.requested) return end;
  TakeFrames(video, memory_.NowNs(), deadline_ns);
  if (end_.requested) return end_;
  return memory_.WaitUntil(video, deadline_ns, keys);
}

platform::EndRequest CaptureDisplay::WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) {
  if (const platform::EndRequest end = PendingEnd(keys); end.requested) return end;
  const int64_t from_ns = memory_.NowNs();
  // The memory display moves its clock on to the next scripted key; with none left, the page stays for good.
  const platform::EndRequest script_end = memory_.WaitForKey(video, keys);
  TakeFrames(video, from_ns, script_end.requested ? kForeverNs : memory_.NowNs());
  if (end_.requested) return end_;
  return script_end;
}

platform::EndRequest CaptureDisplay::PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) {
  if (const platform::EndRequest end = PendingEnd(keys); end.requested) return end;
  return memory_.PollKeys(video, keys);
}

platform::GraphicsOffer CaptureDisplay::OpenGraphicsScreen(int width, int height) {
  return memory_.OpenGraphicsScreen(width, height);
}

void CaptureDisplay::CloseGraphicsScreen() { memory_.CloseGraphicsScreen(); }

void CaptureDisplay::Shutdown(const platform::VideoState& video) {
  if (!end_.requested) {
    if (const int signal_number = InterruptOrTermination(); signal_number != 0) {
      end_ = {true, 0, signal_number};
    } else if (plan_.program_ends_on_page) {
      TakeFrames(video, memory_.NowNs(), kForeverNs);
    } else {
      // The show ended by itself, which it does only for a key: an interrupt read as one between two looks.
      end_ = {true, 0, SIGINT};
    }
  }
  const int exit_code = recorder_.Conclude(whole_);
  std::fflush(stdout);
  if (end_.signal_number != 0) {
    // Dies by the signal here, as the platform would, also when the show ended by itself after an interrupt.
    std::signal(end_.signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, end_.signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(end_.signal_number);
    _exit(128 + end_.signal_number);
  }
  _exit(exit_code);
}
