// The displays' one wait loop on a virtual screen and clock: whole runs of the
// show's steps and of the welcome page through WaitOnFrameClock, with each
// display's frames, frame cost, output and keys.
#include "platform/display/frame_clock_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/display/pc_key.h"
#include "platform/display/render/text_page_rasteriser.h"

namespace {

using platform::EndRequest;
using platform::FrameClock;
using platform::KeyQueue;
using platform::PaletteColour;
using platform::ScreenMode;
using platform::ShownState;
using platform::SleepWake;
using platform::TextPhases;
using platform::VideoState;

constexpr int64_t kMs = 1'000'000;

// Where a screen's frames come from.
enum class Frames {
  kGrid,        // every frame period, whether asked for or not (X11, the terminal)
  kCompositor,  // at the next refresh after one is asked for (Wayland's frame callbacks)
  kPage,        // every wake of the program is an animation frame, and timed wakes end on one (the browser)
};

// Each display's use of the wait loop: its frame period and source, what a frame costs it, a stretch without any
// frames (its outputs' power off), how long its terminal takes to take a frame's output, and how keys reach it.
struct DisplayRow {
  const char* name;
  int64_t period_ns;
  int64_t frame_cost_ns;
  Frames frames;
  int64_t frames_off_from_ns;
  int64_t frames_off_until_ns;
  int64_t output_drain_ns;    // 0: the screen takes a frame at once
  bool blinks_itself;         // the terminal blinks and shows its cursor itself: the text page has no phases here
  bool key_is_the_user_back;  // the idle saver: a key ends it
};

const DisplayRow kDisplayRows[] = {
    {"X11WindowAt60Hz", 1'000'000'000 / 60, 300'000, Frames::kGrid, -1, -1, 0, false, false},
    {"X11WindowAt144Hz", 1'000'000'000 / 144, 300'000, Frames::kGrid, -1, -1, 0, false, false},
    {"TerminalAt30FramesASecond", 1'000'000'000 / 30, 2 * kMs, Frames::kGrid, -1, -1, 12 * kMs, true, false},
    {"TerminalSlowerThanItsFrames", 1'000'000'000 / 30, 2 * kMs, Frames::kGrid, -1, -1, 50 * kMs, true, false},
    {"BrowserAt60Hz", 1'000'000'000 / 60, 500'000, Frames::kPage, -1, -1, 0, false, false},
    {"WaylandWindowAt60Hz", 1'000'000'000 / 60, 300'000, Frames::kCompositor, -1, -1, 0, false, false},
    {"WaylandWindowWithTheOutputsOffForTenSeconds", 1'000'000'000 / 60, 300'000, Frames::kCompositor, 4'000 * kMs,
     14'000 * kMs, 0, false, false},
    {"IdleSaverWithTheOutputsOffForTenSeconds", 1'000'000'000 / 60, 300'000, Frames::kCompositor, 4'000 * kMs,
     14'000 * kMs, 0, false, true},
};

void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.name; }

// A display's screen on a virtual wall clock, paced by the real wait loop: the show's pauses (PauseMs), its key poll
// at each step end, the frames drawn and the wake-ups.
class VirtualScreen : private platform::FrameClockScreen {
 public:
  struct Frame {
    int64_t wall_ns;
    PaletteColour background;
  };
  struct TextFrame {
    int64_t wall_ns;
    TextPhases phases;
  };

  explicit VirtualScreen(const DisplayRow& row) : row_(row), clock_(row.period_ns) {
    if (row.frames != Frames::kGrid) clock_.FollowScreenFrames(wall_ns_);
  }

  int64_t NowNs() { return clock_.ProgramNowNs(wall_ns_); }
  void KeyArrivesAt(int64_t wall_ns) { key_arrivals_.push_back(wall_ns); }

  // PauseMs: a deadline on the program's clock, waited for until the program's clock reaches it; false when the
  // screen asked to end.
  bool Pause(const VideoState& video, int64_t pause_ns) {
    if (pause_ns == 0) return true;
    const int64_t deadline_ns = NowNs() + pause_ns;
    do {
      if (Wait(video, deadline_ns, false).requested) return false;
    } while (NowNs() < deadline_ns);
    requested_ns_ += pause_ns;
    return true;
  }
  bool WaitForKey(const VideoState& video) { return !Wait(video, -1, true).requested; }
  // The show's look at the keyboard at a step end; false when the screen asked to end.
  bool PollKeys(const VideoState& video) {
    shown_.NoteBackground(video);
    CollectInput(keys_);
    return !PendingEnd().requested;
  }

  int64_t WallNs() const { return wall_ns_; }
  // The pauses the show asked for and waited out.
  int64_t RequestedNs() const { return requested_ns_; }
  int64_t LongestAheadNs() const { return longest_ahead_ns_; }
  uint64_t WakeUps() const { return wake_ups_at_ns_.size(); }
  // The wake-ups from `from_ns` to `until_ns` of the wall clock.
  uint64_t WakeUpsBetween(int64_t from_ns, int64_t until_ns) const {
    return static_cast<uint64_t>(std::count_if(wake_ups_at_ns_.begin(), wake_ups_at_ns_.end(),
                                               [&](int64_t at_ns) { return at_ns >= from_ns && at_ns < until_ns; }));
  }
  // The most the program's clock moved on between two sleeps: what one wake-up did.
  int64_t LongestRunNs() const { return longest_run_ns_; }
  const std::vector<Frame>& Frames() const { return frames_; }
  const std::vector<TextFrame>& TextFrames() const { return text_frames_; }
  // Picture frames written while the terminal had not taken the last one yet.
  uint64_t PicturesBehindOutput() const { return pictures_behind_output_; }
  KeyQueue& Keys() { return keys_; }

 private:
  EndRequest Wait(const VideoState& video, int64_t deadline_ns, bool until_key) {
    const EndRequest end = platform::WaitOnFrameClock(*this, clock_, shown_, video, deadline_ns, until_key, keys_);
    NoteAhead(NowNs());
    return end;
  }
  void NoteAhead(int64_t clock_ns) { longest_ahead_ns_ = std::max(longest_ahead_ns_, clock_ns - wall_ns_); }
  TextPhases PhasesAt(int64_t clock_ns) const {
    return row_.blinks_itself ? TextPhases{} : platform::PhasesAt(clock_ns);
  }
  bool OutputTaken() const { return wall_ns_ >= output_taken_ns_; }
  // The first refresh after `wall_ns`, none while the outputs are off.
  int64_t NextRefreshNs(int64_t wall_ns) const {
    int64_t frame_ns = (wall_ns / row_.period_ns + 1) * row_.period_ns;
    if (frame_ns >= row_.frames_off_from_ns && frame_ns < row_.frames_off_until_ns) {
      frame_ns = (row_.frames_off_until_ns / row_.period_ns + 1) * row_.period_ns;
    }
    return frame_ns;
  }

  int64_t WallNowNs() override { return wall_ns_; }
  EndRequest PendingEnd() override { return user_back_ ? EndRequest{true, 0, 0} : EndRequest{}; }
  void NoteScreenFrame(FrameClock& frame_clock) override {
    if (frame_came_ns_ >= 0) frame_clock.FrameCame(frame_came_ns_);
    frame_came_ns_ = -1;
  }
  bool ChangePending(const VideoState& video, int64_t clock_ns) override {
    NoteAhead(clock_ns);
    if (run_start_pending_) run_started_ns_ = clock_ns;
    run_start_pending_ = false;
    return shown_.Changed(video, PhasesAt(clock_ns));
  }
  int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const override {
    return video.mode == ScreenMode::kText && !row_.blinks_itself ? platform::NextPhaseChangeNs(clock_ns) : -1;
  }
  bool OutputReady(const VideoState& video) override { return video.mode == ScreenMode::kText || OutputTaken(); }
  void Present(const VideoState& video) override {
    const TextPhases phases = PhasesAt(NowNs());
    shown_.PictureShown(video);
    if (video.mode == ScreenMode::kText) {
      shown_.TextShown(video, phases);
      text_frames_.push_back(TextFrame{wall_ns_, phases});
    } else {
      frames_.push_back(Frame{wall_ns_, shown_.GraphicsShown(video)[0]});
      if (!OutputTaken()) ++pictures_behind_output_;
    }
    wall_ns_ += row_.frame_cost_ns;
    // The frame's output queues behind what the terminal has not taken yet.
    if (row_.output_drain_ns > 0) output_taken_ns_ = std::max(output_taken_ns_, wall_ns_) + row_.output_drain_ns;
  }
  void CollectInput(KeyQueue& keys) override {
    while (!key_arrivals_.empty() && key_arrivals_.front() <= wall_ns_) {
      key_arrivals_.pop_front();
      if (row_.key_is_the_user_back) {
        user_back_ = true;
      } else {
        keys.push_back(platform::CharacterKey('k'));
      }
    }
  }
  void AskForFrame() override { frame_asked_ = true; }
  SleepWake Sleep(int64_t wake_ns, bool for_key) override {
    longest_run_ns_ = std::max(longest_run_ns_, NowNs() - run_started_ns_);
    NoteAhead(NowNs());
    const int64_t timed_wake_ns = wake_ns;
    const auto wake_by = [&wake_ns](int64_t at_ns) { wake_ns = wake_ns < 0 ? at_ns : std::min(wake_ns, at_ns); };
    if (row_.frames == Frames::kPage && wake_ns >= 0) {
      // The page wakes the program at the first animation frame within half a frame of the moment asked for.
      wake_ns = std::max(wake_ns, NextRefreshNs(wake_ns - row_.period_ns / 2 - 1));
    }
    if (!key_arrivals_.empty() && (row_.frames != Frames::kPage || for_key)) wake_by(key_arrivals_.front());
    if (!OutputTaken()) wake_by(output_taken_ns_);
    int64_t refresh_ns = -1;
    if (frame_asked_) {
      refresh_ns = NextRefreshNs(wall_ns_);
      wake_by(refresh_ns);
    }
    if (wake_ns < 0) {
      ADD_FAILURE() << "slept for ever at " << wall_ns_;
      user_back_ = true;
      return SleepWake::kActivity;
    }
    const bool timed_out = wake_ns == timed_wake_ns;
    wall_ns_ = std::max(wall_ns_, wake_ns);
    WokeUp(wall_ns_ == refresh_ns);
    // The page wakes the program for all its reasons alike.
    return timed_out && row_.frames != Frames::kPage ? SleepWake::kDeadline : SleepWake::kActivity;
  }
  void WaitEnds() override {
    NoteAhead(NowNs());
    // The page shows a frame and takes keys once the program ran a frame period without a sleep.
    if (row_.frames == Frames::kPage && wall_ns_ - awake_since_ns_ > row_.period_ns) {
      wall_ns_ = NextRefreshNs(wall_ns_);
      WokeUp(true);
    }
  }
  void WokeUp(bool frame_came) {
    if (row_.frames == Frames::kPage) {
      clock_.FrameCame(wall_ns_);
    } else if (frame_came) {
      frame_came_ns_ = wall_ns_;
    }
    if (frame_came) frame_asked_ = false;
    if (row_.frames == Frames::kPage) frame_asked_ = false;
    awake_since_ns_ = wall_ns_;
    wake_ups_at_ns_.push_back(wall_ns_);
    // The program's clock is read where the loop reads it: reading it here, before the loop heard of the frame,
    // would move it on.
    run_start_pending_ = true;
  }

  const DisplayRow row_;
  FrameClock clock_;
  ShownState shown_;
  int64_t wall_ns_ = 0;
  bool frame_asked_ = false;
  int64_t frame_came_ns_ = -1;   // a compositor's frame the loop has not heard of yet
  int64_t output_taken_ns_ = 0;  // when the terminal will have taken everything written so far
  int64_t awake_since_ns_ = 0;
  bool user_back_ = false;
  std::vector<int64_t> wake_ups_at_ns_;
  int64_t run_started_ns_ = 0;
  bool run_start_pending_ = false;
  int64_t longest_run_ns_ = 0;
  int64_t requested_ns_ = 0;
  int64_t longest_ahead_ns_ = 0;
  std::deque<int64_t> key_arrivals_;
  KeyQueue keys_;
  std::vector<Frame> frames_;
  std::vector<TextFrame> text_frames_;
  uint64_t pictures_behind_output_ = 0;
};

constexpr PaletteColour kBlack{0, 0, 0};
constexpr int kPauseBoundMs = 8;

// The show's steps with the 1024x768 mode's pauses, from a fixed little generator: a light, a pause, 1 ms, a palette
// entry (entry 0 now and then: a flash), a pause, 1 ms, the background back to black, a look at the keyboard.
struct ShowRun {
  std::vector<PaletteColour> flashes;      // every flash's colour, in order
  std::vector<int64_t> key_taken_wall_ns;  // when a step end took each key, or the screen ended the show
  std::vector<size_t> flash_frames;        // for each flash, the number of frames drawn before it began
  bool ended = false;                      // the screen asked to end
};

ShowRun RunShow(VirtualScreen& screen, int64_t length_ns) {
  VideoState video;
  video.mode = ScreenMode::kGraphics;
  video.graphics_width = 1024;
  video.graphics_height = 768;
  ShowRun run;
  uint32_t seed = 12345;
  const auto below = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  const auto end = [&] {
    run.ended = true;
    run.key_taken_wall_ns.push_back(screen.WallNs());
    return run;
  };
  while (screen.WallNs() < length_ns) {
    ++video.plots.plot_count;
    if (!screen.Pause(video, below(kPauseBoundMs) * kMs) || !screen.Pause(video, 1 * kMs)) return end();
    // Entry 0 one step in twenty, a flash of 0 to 1 ms more than the pause bound.
    const int entry = below(20) == 0 ? 0 : 1 + static_cast<int>(below(255));
    const PaletteColour colour{static_cast<uint8_t>(1 + below(63)), static_cast<uint8_t>(below(64)),
                               static_cast<uint8_t>(below(64))};
    video.palette[entry] = colour;
    ++video.palette_generation;
    if (entry == 0) {
      run.flashes.push_back(colour);
      run.flash_frames.push_back(screen.Frames().size());
    }
    if (!screen.Pause(video, below(kPauseBoundMs) * kMs) || !screen.Pause(video, 1 * kMs)) return end();
    if (!(video.palette[0] == kBlack)) {
      video.palette[0] = kBlack;
      ++video.palette_generation;
    }
    if (!screen.PollKeys(video)) return end();
    while (!screen.Keys().empty()) {
      screen.Keys().pop_front();
      run.key_taken_wall_ns.push_back(screen.WallNs());
    }
  }
  return run;
}

class FrameClockWaitShow : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(FrameClockWaitShow, EveryFlashGetsAFrameKeysAreTakenWithinAFrameAndThePaceHolds) {
  const DisplayRow& row = GetParam();
  VirtualScreen screen(row);
  const int64_t length_ns = 20'000 * kMs;
  // The user's return ends the saver: one key, after the outputs came back.
  const std::vector<int64_t> key_arrivals_ns =
      row.key_is_the_user_back ? std::vector<int64_t>{17'000 * kMs}
                               : std::vector<int64_t>{1'003 * kMs, 5'111 * kMs, 12'345 * kMs + 678, 17'000 * kMs};
  for (const int64_t at_ns : key_arrivals_ns) screen.KeyArrivesAt(at_ns);
  const ShowRun run = RunShow(screen, length_ns);
  EXPECT_EQ(run.ended, row.key_is_the_user_back);

  // Every flash, however short, shows on the next frame in its own colour, unless a later flash began before that
  // frame came; the frame after takes it off.
  // About five flashes a second of the show.
  ASSERT_GT(run.flashes.size(), static_cast<size_t>(screen.NowNs() / (250 * kMs)));
  size_t alone = 0;
  // The saver's last flash may have come as the user came back.
  const size_t flashes_shown = run.ended ? run.flashes.size() - 1 : run.flashes.size();
  for (size_t at = 0; at < flashes_shown; ++at) {
    const bool next_flash = at + 1 < run.flashes.size();
    if (next_flash && run.flash_frames[at + 1] == run.flash_frames[at]) continue;
    ++alone;
    const size_t frame = run.flash_frames[at];
    ASSERT_LT(frame + 1, screen.Frames().size());
    EXPECT_TRUE(screen.Frames()[frame].background == run.flashes[at]) << "flash " << at << " got no frame";
    EXPECT_TRUE(screen.Frames()[frame + 1].background == kBlack ||
                (next_flash && frame + 1 == run.flash_frames[at + 1]))
        << "flash " << at << " stayed on";
  }
  EXPECT_GT(alone, flashes_shown * 3 / 4);
  // A terminal slower than the show is never written a picture before it took the last: it never falls behind.
  EXPECT_EQ(screen.PicturesBehindOutput(), 0u);

  // A key is taken at a step end (the saver: ended) within a frame and a step's pauses of its arrival; the slower
  // terminal's frames are as far apart as it takes to take one.
  const int64_t step_ns = 2 * (kPauseBoundMs + 1) * kMs;
  const int64_t frame_apart_ns = std::max(row.period_ns, row.output_drain_ns + row.frame_cost_ns);
  ASSERT_EQ(run.key_taken_wall_ns.size(), key_arrivals_ns.size());
  for (size_t at = 0; at < key_arrivals_ns.size(); ++at) {
    EXPECT_GE(run.key_taken_wall_ns[at], key_arrivals_ns[at]);
    EXPECT_LE(run.key_taken_wall_ns[at] - key_arrivals_ns[at], frame_apart_ns + step_ns) << "key " << at;
  }

  // The program's clock runs ahead at most 1.5 frame periods and adds up the pauses asked for (the saver's: up to the
  // pause it ended in); it is never behind the wall clock but while the screen held the show, and then by the time it
  // held it, less the few frames each hold (one, and one after each key) waits before it holds.
  const int64_t held_ns = row.frames_off_until_ns - row.frames_off_from_ns;
  const auto keys_held = std::count_if(key_arrivals_ns.begin(), key_arrivals_ns.end(), [&](int64_t at_ns) {
    return at_ns >= row.frames_off_from_ns && at_ns < row.frames_off_until_ns;
  });
  const int64_t hold_start_ns = held_ns > 0 ? (keys_held + 1) * FrameClock::kHoldFrames * row.period_ns : 0;
  EXPECT_LE(screen.LongestAheadNs(), row.period_ns * 3 / 2);
  const int64_t program_ns = screen.NowNs();
  if (run.ended) {
    EXPECT_GE(program_ns, screen.RequestedNs());
    EXPECT_LE(program_ns - screen.RequestedNs(), kPauseBoundMs * kMs);
  } else {
    EXPECT_EQ(program_ns, screen.RequestedNs()) << "the program's clock is not the sum of the pauses";
  }
  EXPECT_GE(program_ns + held_ns, screen.WallNs());
  EXPECT_LE(program_ns + held_ns - screen.WallNs(), row.period_ns * 3 / 2 + row.period_ns + hold_start_ns);
  // One wake-up a frame does a frame's worth of pauses, and the steps of at most one more; none catches up on a hold.
  EXPECT_LE(screen.LongestRunNs(), 2 * frame_apart_ns + step_ns);

  // One wake-up and one frame a frame, and one for each key; a terminal wakes once more when it has taken a frame's
  // output; without frames none but for the keys.
  const int64_t frames_in_run = (screen.WallNs() - std::max<int64_t>(held_ns, 0)) / row.period_ns + 2;
  const int64_t keys = static_cast<int64_t>(key_arrivals_ns.size());
  const int64_t frames_drawn = static_cast<int64_t>(screen.Frames().size());
  const int64_t output_wakes = row.output_drain_ns > 0 ? frames_drawn : 0;
  EXPECT_LE(static_cast<int64_t>(screen.WakeUps()), frames_in_run + keys + output_wakes);
  EXPECT_LE(frames_drawn, frames_in_run + keys);
  if (held_ns > 0) {
    EXPECT_LE(screen.WakeUpsBetween(row.frames_off_from_ns + row.period_ns, row.frames_off_until_ns),
              static_cast<uint64_t>(2 * keys_held + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameClockWaitShow, ::testing::ValuesIn(kDisplayRows),
                         [](const ::testing::TestParamInfo<DisplayRow>& info) { return std::string(info.param.name); });

class FrameClockWaitWelcome : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(FrameClockWaitWelcome, TheWelcomePageWakesOnlyForItsPhaseChangesAndKeys) {
  const DisplayRow& row = GetParam();
  VirtualScreen screen(row);
  VideoState video;  // the text page
  const int64_t key_ns = 10'000 * kMs + 3;
  screen.KeyArrivesAt(key_ns);
  EXPECT_EQ(screen.WaitForKey(video), !row.key_is_the_user_back);
  EXPECT_EQ(screen.WallNs(), key_ns) << "the key waited";
  // Each phase change in those 10 s gets a frame in its phases within a frame of it, after the first frame; a
  // terminal shows them itself.
  std::vector<int64_t> changes_ns;
  for (int64_t at_ns = platform::NextPhaseChangeNs(0); at_ns < key_ns && !row.blinks_itself;
       at_ns = platform::NextPhaseChangeNs(at_ns)) {
    changes_ns.push_back(at_ns);
  }
  const std::vector<VirtualScreen::TextFrame>& frames = screen.TextFrames();
  ASSERT_EQ(frames.size(), changes_ns.size() + 1);
  for (size_t at = 0; at < changes_ns.size(); ++at) {
    const VirtualScreen::TextFrame& frame = frames[at + 1];
    EXPECT_TRUE(frame.phases == platform::PhasesAt(changes_ns[at])) << "the frame at " << frame.wall_ns;
    EXPECT_GE(frame.wall_ns, changes_ns[at] - row.period_ns * 3 / 2) << "the frame at " << frame.wall_ns;
    EXPECT_LE(frame.wall_ns, changes_ns[at] + row.period_ns) << "the frame at " << frame.wall_ns;
  }
  // A wake-up for each change and the key; a terminal's once more when it has taken the page.
  const uint64_t output_wakes = row.output_drain_ns > 0 ? 1 : 0;
  EXPECT_LE(screen.WakeUps(), changes_ns.size() + 2 + output_wakes);
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameClockWaitWelcome, ::testing::ValuesIn(kDisplayRows),
                         [](const ::testing::TestParamInfo<DisplayRow>& info) { return std::string(info.param.name); });

}  // namespace
