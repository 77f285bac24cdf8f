// The terminal display's waits, presents and hand-over. Everything the
// terminal is told goes through one non-blocking output queue.
#include "platform/display/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/display/descriptor_wait.h"
#include "platform/display/real_clock.h"
#include "platform/display/terminal/raw_mode.h"
#include "platform/display/terminal/terminal_query.h"
#include "platform/display/terminal/terminal_signals.h"

namespace platform {
namespace {

// How long the last screen may take to reach a slow terminal at the end.
constexpr int kFinalDrainLimitMs = 1000;

// The terminal is watched for keys, and for room to write while output waits.
short EventsToWatch(const OutputQueue& output) { return static_cast<short>(POLLIN | (output.Empty() ? 0 : POLLOUT)); }

// Switches off the input modes an earlier program may have left on (mouse, focus and paste reports, the keypad in
// application mode): their reports would arrive among the keys.
void AppendInputModeReset(OutputQueue& output) {
  std::string bytes;
  AnsiOutput(bytes).ResetInputModes();
  output.Append(bytes);
}

}  // namespace

std::unique_ptr<TerminalDisplay> TerminalDisplay::Open() {
  const int tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty_fd < 0) return nullptr;
  termios found{};
  if (!isatty(tty_fd) || tcgetattr(tty_fd, &found) != 0) {
    close(tty_fd);
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(tty_fd, found, EnvironmentOfThisProcess(),
                                           AnswerWaitsFor(std::getenv(kAnswerWaitVariable)));
}

TerminalDisplay::TerminalDisplay(int tty_fd, const termios& found_settings, TerminalCapabilities capabilities)
    : tty_fd_(tty_fd),
      found_settings_(found_settings),
      raw_settings_(RawSettings(found_settings)),
      output_(tty_fd),
      text_presenter_(capabilities_),
      graphics_presenter_(capabilities_) {
  TakeOver();
  UseCapabilities(capabilities);
}

TerminalDisplay::TerminalDisplay(int tty_fd, const termios& found_settings, const TerminalEnvironment& environment,
                                 const AnswerWaits& waits)
    : tty_fd_(tty_fd),
      found_settings_(found_settings),
      raw_settings_(RawSettings(found_settings)),
      output_(tty_fd),
      text_presenter_(capabilities_),
      graphics_presenter_(capabilities_),
      answer_waits_(waits) {
  TakeOver();
  UseCapabilities(JudgeCapabilities(environment, AskTerminal(environment)));
}

void TerminalDisplay::TakeOver() {
  UseFineTimerSlack();
  // Handlers first: from the moment the terminal is raw, every way out must be able to give it back.
  InstallTerminalSignalHandlers(tty_fd_, found_settings_);
  UpdateEmergencyRestore(restore_place_, true);
  // Raw before any query: in the settings found the answers would be echoed to the screen.
  ApplySettings(tty_fd_, raw_settings_);
  size_ = ReadTerminalSize(tty_fd_);
  AppendInputModeReset(output_);
}

TerminalAnswers TerminalDisplay::AskTerminal(const TerminalEnvironment& environment) {
  TerminalAnswers answers;
  const TerminalQuestions questions = QuestionsFor(environment);
  const std::string batch = QueryBatch(questions);
  if (batch.empty()) return answers;
  if (questions.utf8) decoder_.AwaitCursorPositionReport();
  output_.Append(batch);
  queries_sent_ns_ = NowNs();
  answers_outstanding_ = true;
  ReadAnswers(queries_sent_ns_ + answer_waits_.start_up_ns, answers);
  return answers;
}

void TerminalDisplay::ReadAnswers(int64_t deadline_ns, TerminalAnswers& answers) {
  char buffer[4096];
  while (answers_outstanding_ && CaughtTerminationSignal() == 0) {
    if (!output_.Flush()) return;
    const int64_t now_ns = NowNs();
    if (now_ns >= deadline_ns) return;
    int64_t wake_ns = deadline_ns;
    if (const int64_t sequence_deadline_ns = decoder_.PendingDeadlineNs(); sequence_deadline_ns >= 0) {
      wake_ns = std::min(wake_ns, std::max(sequence_deadline_ns, now_ns));
    }
    // The flags the signals set stay for the first wait to act on; only the wake is taken here.
    const DescriptorWake wake = WaitForDescriptorOrSignal(tty_fd_, EventsToWatch(output_),
                                                          MonotonicNowNs() + std::max<int64_t>(wake_ns - now_ns, 0));
    if (wake.ready < 0 && wake.poll_errno != EINTR) return;
    if (wake.revents & (POLLERR | POLLNVAL)) return;
    ssize_t count;
    while ((count = read(tty_fd_, buffer, sizeof buffer)) > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(count)), NowNs());
    }
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
    SortEvents(NowNs(), early_keys_, answers);
  }
}

void TerminalDisplay::SortEvents(int64_t now_ns, KeyQueue& keys, TerminalAnswers& answers) {
  events_.clear();
  decoder_.DecodeEvents(now_ns, events_);
  for (const TerminalEvent& event : events_) {
    if (const PcKey* key = std::get_if<PcKey>(&event)) {
      keys.push_back(*key);
    } else {
      TakeAnswer(std::get<TerminalReport>(event), answers);
    }
  }
  if (answers.complete) answers_outstanding_ = false;
}

void TerminalDisplay::UseCapabilities(const TerminalCapabilities& capabilities) {
  capabilities_ = capabilities;
  text_presenter_ = TerminalTextPresenter(capabilities_);
  graphics_presenter_ = TerminalGraphicsPresenter(capabilities_);
  decoder_.SetAltSetsEighthBit(capabilities_.alt_sets_eighth_bit);
  // The way back knows the modes before they are changed.
  UpdateEmergencyRestore(restore_place_, true);
  std::string bytes;
  AppendKeyboardModes(bytes, capabilities_);
  output_.Append(bytes);
}

void TerminalDisplay::ShowPictureOnly() {
  picture_only_ = true;
  HandBackPlace where_found;
  where_found.where_found = true;
  UpdateEmergencyRestore(where_found, true);
}

TerminalDisplay::~TerminalDisplay() {
  if (!shut_down_) {
    ApplySettings(tty_fd_, found_settings_);
    RestoreFoundSignalHandlers();
  }
  close(tty_fd_);
}

int64_t TerminalDisplay::NowNs() { return frame_clock_.ProgramNowNs(MonotonicNowNs()); }

int64_t TerminalDisplay::WallNowNs() { return MonotonicNowNs(); }

TerminalOutputStatistics TerminalDisplay::OutputStatistics() const {
  return TerminalOutputStatistics{output_.BytesWritten(), graphics_frames_written_, frame_clock_.DroppedFrames()};
}

EndRequest TerminalDisplay::Vanished() {
  vanished_ = true;
  return EndRequest{true, kScreenGoneExitCode, 0};
}

void TerminalDisplay::UpdateEmergencyRestore(const HandBackPlace& place, bool force) {
  if (!force && place == restore_place_ && graphics_screen_open_ == restore_on_alternate_) return;
  restore_place_ = place;
  restore_on_alternate_ = graphics_screen_open_;
  SetEmergencyRestoreBytes(RestoreBytes(graphics_screen_open_, place, capabilities_));
}

EndRequest TerminalDisplay::PendingEnd() {
  if (vanished_) return Vanished();
  return TakeSignals();
}

EndRequest TerminalDisplay::TakeSignals() {
  if (const int signal_number = CaughtTerminationSignal(); signal_number != 0) {
    return EndRequest{true, 0, signal_number};
  }
  if (TakeContinuedAfterStop()) {
    // The stop gave the terminal back; take it again and show everything anew.
    ApplySettings(tty_fd_, raw_settings_);
    AppendInputModeReset(output_);
    std::string bytes;
    AppendKeyboardModes(bytes, capabilities_);
    if (graphics_screen_open_) AppendEnterGraphics(bytes);
    output_.Append(bytes);
    text_presenter_.Invalidate();
    text_whole_needed_ = true;
    graphics_whole_needed_ = true;
  }
  if (TakeWindowSizeChange()) {
    size_ = ReadTerminalSize(tty_fd_);
    text_presenter_.Invalidate();
    text_whole_needed_ = true;
    graphics_whole_needed_ = true;
  }
  return {};
}

bool TerminalDisplay::ReadKeys(int64_t now_ns, KeyQueue& keys) {
  keys.insert(keys.end(), early_keys_.begin(), early_keys_.end());
  early_keys_.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(tty_fd_, buffer, sizeof buffer);
    if (count > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(count)), now_ns);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;  // end of file or EIO: the terminal has hung up
  }
  if (answers_outstanding_) {
    // The last answers may still come, long after the start-up stopped waiting; they are no keys either way.
    TerminalAnswers late;
    SortEvents(now_ns, keys, late);
    return true;
  }
  decoder_.Decode(now_ns, keys);
  return true;
}

bool TerminalDisplay::ShowsGraphics(const VideoState& video) const {
  return video.mode == ScreenMode::kGraphics && graphics_screen_open_;
}

bool TerminalDisplay::ChangePending(const VideoState& video, int64_t /*clock_ns*/) {
  // The terminal blinks and shows its cursor itself: the text page has no phases of its own here.
  if (!ShowsGraphics(video)) return text_whole_needed_ || shown_.TextChanged(video, TextPhases{});
  return graphics_whole_needed_ || shown_.GraphicsChanged(video);
}

bool TerminalDisplay::OutputReady(const VideoState& video) {
  // A text page queues behind what the terminal has not taken yet: pages are few, and each must arrive.
  return !ShowsGraphics(video) || output_.Empty();
}

void TerminalDisplay::Present(const VideoState& video) {
  // One buffer for the display's life: a frame's bytes take no allocation once it has grown to a frame's size.
  std::string& bytes = frame_bytes_;
  bytes.clear();
  if (!ShowsGraphics(video)) {
    text_whole_needed_ = false;
    shown_.TextShown(video, TextPhases{});
    if (!picture_only_) {
      if (text_presenter_.Present(video, size_, bytes)) output_.Append(bytes);
      UpdateEmergencyRestore(HandBackPlaceFor(video, size_));
    }
  } else {
    if (graphics_whole_needed_) graphics_presenter_.Invalidate();
    graphics_whole_needed_ = false;
    if (graphics_presenter_.Present(video, shown_.GraphicsShown(video), size_, bytes)) {
      output_.Append(bytes);
      ++graphics_frames_written_;
    }
  }
}

void TerminalDisplay::SendOutput() {
  if (!output_.Empty() && !output_.Flush()) vanished_ = true;
}

void TerminalDisplay::CollectInput(KeyQueue& keys) {
  if (!ReadKeys(NowNs(), keys)) vanished_ = true;
}

SleepWake TerminalDisplay::Sleep(int64_t wake_ns, bool /*for_key*/) {
  // Bytes of a key sequence not finished are taken as they stand at their deadline (a lone Escape is a key).
  if (const int64_t sequence_deadline_ns = decoder_.PendingDeadlineNs(); sequence_deadline_ns >= 0) {
    wake_ns = wake_ns < 0 ? sequence_deadline_ns : std::min(wake_ns, sequence_deadline_ns);
  }
  const DescriptorWake wake = WaitForDescriptorOrSignal(tty_fd_, EventsToWatch(output_), wake_ns);
  if (wake.ready < 0 && wake.poll_errno != EINTR) {
    vanished_ = true;
    return SleepWake::kActivity;
  }
  if (wake.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    vanished_ = true;
    return SleepWake::kGone;
  }
  if (wake.signalled) return SleepWake::kSignal;
  return wake.ready == 0 ? SleepWake::kDeadline : SleepWake::kActivity;
}

EndRequest TerminalDisplay::Wait(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, deadline_ns, deadline_ns < 0, keys);
}

EndRequest TerminalDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return Wait(video, std::max<int64_t>(deadline_ns, 0), keys);
}

EndRequest TerminalDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) { return Wait(video, -1, keys); }

EndRequest TerminalDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  if (EndRequest end = TakeSignals(); end.requested) return end;
  shown_.NoteBackground(video);
  if (!output_.Empty() && !output_.Flush()) return Vanished();
  if (!ReadKeys(NowNs(), keys)) return Vanished();
  return {};
}

GraphicsOffer TerminalDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  // Fewer than 256 colours cannot show the picture: this terminal is not a 256-colour screen.
  if (capabilities_.colour_depth == ColourDepth::kSixteen) return GraphicsOffer::kUnavailable;
  if (!graphics_screen_open_) {
    std::string bytes;
    AppendEnterGraphics(bytes);
    output_.Append(bytes);
    graphics_screen_open_ = true;
    UpdateEmergencyRestore(restore_place_);
  }
  graphics_whole_needed_ = true;
  frame_clock_.Restart(MonotonicNowNs());
  shown_.Forget();
  output_.Flush();
  return GraphicsOffer::kOffered;
}

void TerminalDisplay::CloseGraphicsScreen() {
  if (!graphics_screen_open_) return;
  std::string bytes;
  AppendLeaveGraphics(bytes);
  output_.Append(bytes);
  graphics_screen_open_ = false;
  // The main screen may have been resized or reflowed meanwhile: write it anew.
  text_presenter_.Invalidate();
  text_whole_needed_ = true;
  frame_clock_.Restart(MonotonicNowNs());
  UpdateEmergencyRestore(restore_place_);
  output_.Flush();
}

void TerminalDisplay::Shutdown(const VideoState& video) {
  if (shut_down_) return;
  shut_down_ = true;
  if (!vanished_) {
    TakeSignals();
    std::string bytes;
    AppendEndOfPicture(bytes, graphics_screen_open_, capabilities_);
    if (graphics_screen_open_) {
      graphics_screen_open_ = false;
      text_presenter_.Invalidate();
    }
    // The last text page stays on the screen, cut to the terminal's size if need be.
    if (!picture_only_) text_presenter_.Present(video, size_, bytes, true);
    AppendGiveBack(bytes, picture_only_ ? restore_place_ : HandBackPlaceFor(video, size_), capabilities_);
    output_.Append(bytes);
    output_.Drain(kFinalDrainLimitMs);
    if (answers_outstanding_) {
      TerminalAnswers late;
      ReadAnswers(queries_sent_ns_ + answer_waits_.before_hand_back_ns, late);
    }
  }
  ApplySettings(tty_fd_, found_settings_);
  RestoreFoundSignalHandlers();
  termination_signals_.Release();
}

}  // namespace platform
