// The frame clock on a virtual clock: its decisions one by one in a table, and
// whole runs of the show's steps and of the welcome page through the wait each
// display builds on it and the shown state, with each display's frame period.
#include "platform/display/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/display/pc_key.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/display/shown_state.h"

namespace {

using platform::FrameClock;
using platform::FrameMoment;
using platform::FrameStep;
using platform::KeyQueue;
using platform::PaletteColour;
using platform::ScreenMode;
using platform::ShownState;
using platform::TextPhases;
using platform::VideoState;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPeriodNs = 16 * kMs;  // a round period keeps the table's moments readable
constexpr int64_t kNoWake = FrameStep::kNoWake;

// One decision: the clock has drawn its last frame at `last_drawn_ns` (or never, when negative), a wait saw the change
// first at `change_seen_ns` (or at this moment, when negative), and it is asked at `moment`.
struct DecisionRow {
  const char* name;
  int64_t last_drawn_ns;
  int64_t last_cost_ns;
  int64_t change_seen_ns;
  FrameMoment moment;
  FrameStep::Kind expect_kind;
  int64_t expect_wake_ns;        // for kSleep
  int64_t expect_program_clock;  // the program's clock after the decision
};

FrameMoment At(int64_t wall_ns, int64_t deadline_ns, bool change_pending, bool output_ready = true,
               int64_t next_text_change_ns = -1) {
  return FrameMoment{wall_ns, deadline_ns, next_text_change_ns, change_pending, output_ready};
}

const DecisionRow kDecisionRows[] = {
    // The frame at 160 ms stands for everything up to 176 ms.
    {"DeadlineTheNextFrameStandsForEndsAtOnceAndMovesTheProgramsClock", 160 * kMs, 0, -1,
     At(161 * kMs, 176 * kMs, false), FrameStep::Kind::kReturn, kNoWake, 176 * kMs},
    {"ChangeLeftForTheFrameWhenTheDeadlineIsCovered", 160 * kMs, 0, -1, At(161 * kMs, 170 * kMs, true),
     FrameStep::Kind::kReturn, kNoWake, 170 * kMs},
    {"DeadlineBeyondTheHorizonDrawsTheWaitingChange", 144 * kMs, 0, -1, At(161 * kMs, 180 * kMs, true),
     FrameStep::Kind::kDraw, kNoWake, 161 * kMs},
    {"AfterTheFrameSleepUntilTheFrameThatStandsForTheDeadline", 160 * kMs, 0, -1, At(161 * kMs, 195 * kMs, false),
     FrameStep::Kind::kSleep, 192 * kMs, 161 * kMs},
    {"OneFrameAFrameAnotherChangeWaitsForTheNextFrame", 160 * kMs, 0, -1, At(163 * kMs, 400 * kMs, true),
     FrameStep::Kind::kSleep, 176 * kMs, 163 * kMs},
    {"AWakeALittleEarlyCountsAsItsFrame", 160 * kMs, 0, -1, At(175 * kMs, 192 * kMs, false), FrameStep::Kind::kReturn,
     kNoWake, 192 * kMs},
    {"AFrameThatDoesNotFitBeforeTheDeadlineIsLeftToALaterWait", 144 * kMs, 10 * kMs, -1, At(161 * kMs, 180 * kMs, true),
     FrameStep::Kind::kSleep, 176 * kMs, 161 * kMs},
    {"AChangeThatDidNotFitIsDrawnOnceOverdueEvenWhenTheDeadlineIsCovered", 144 * kMs, 10 * kMs, 161 * kMs,
     At(178 * kMs, 180 * kMs, true), FrameStep::Kind::kDraw, kNoWake, 178 * kMs},
    {"DeadlineLongPastEndsAtOnceWithoutAFrame", 160 * kMs, 0, -1, At(161 * kMs, 100 * kMs, true),
     FrameStep::Kind::kReturn, kNoWake, 161 * kMs},
    {"OutputNotTakenNoFrameAndNoWakeForIt", 144 * kMs, 0, -1, At(161 * kMs, -1, true, false), FrameStep::Kind::kSleep,
     kNoWake, 161 * kMs},
    {"KeyWaitSleepsUntilTheTextPagesNextPhase", 160 * kMs, 0, -1, At(161 * kMs, -1, false, true, 228 * kMs),
     FrameStep::Kind::kSleep, 228 * kMs, 161 * kMs},
    {"APhaseTheNextFrameStandsForIsDrawnAtOnceWithTheClockMovedOnToIt", 144 * kMs, 0, -1,
     At(161 * kMs, -1, false, true, 170 * kMs), FrameStep::Kind::kDraw, kNoWake, 170 * kMs},
    {"KeyWaitWithNothingToShowSleepsWithoutATimeLimit", 160 * kMs, 0, -1, At(161 * kMs, -1, false),
     FrameStep::Kind::kSleep, kNoWake, 161 * kMs},
    {"FirstFrameOfANewScreenAtOnce", -1, 0, -1, At(161 * kMs, -1, true), FrameStep::Kind::kDraw, kNoWake, 161 * kMs},
};

void PrintTo(const DecisionRow& row, std::ostream* out) { *out << row.name; }

class FrameClockDecision : public ::testing::TestWithParam<DecisionRow> {};

TEST_P(FrameClockDecision, ReturnsDrawsOrSleepsByTheHorizon) {
  const DecisionRow& row = GetParam();
  FrameClock clock(kPeriodNs);
  if (row.last_drawn_ns >= 0) clock.FrameDrawn(row.last_drawn_ns, row.last_drawn_ns + row.last_cost_ns);
  if (row.change_seen_ns >= 0) {
    FrameMoment earlier = row.moment;
    earlier.wall_ns = row.change_seen_ns;
    clock.Next(earlier);
  }
  const FrameStep step = clock.Next(row.moment);
  EXPECT_EQ(step.kind, row.expect_kind);
  if (row.expect_kind == FrameStep::Kind::kSleep) {
    EXPECT_EQ(step.wake_ns, row.expect_wake_ns);
  }
  EXPECT_EQ(clock.ProgramNowNs(row.moment.wall_ns), row.expect_program_clock);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameClockDecision, ::testing::ValuesIn(kDecisionRows),
                         [](const ::testing::TestParamInfo<DecisionRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(FrameClock, ADrawLeftUndoneForAScreenStillTakingTheLastIsCountedOnceAFrame) {
  FrameClock clock(kPeriodNs);
  clock.FrameDrawn(144 * kMs, 144 * kMs);
  clock.Next(At(161 * kMs, 400 * kMs, true, false));
  clock.Next(At(162 * kMs, 400 * kMs, true, false));
  EXPECT_EQ(clock.DroppedFrames(), 1u);
  clock.Next(At(177 * kMs, 400 * kMs, true, false));
  EXPECT_EQ(clock.DroppedFrames(), 2u);
}

TEST(FrameClock, AWakeWhileTheScreenHoldsTheShowKeepsItWhereItStood) {
  FrameClock clock(kPeriodNs);
  clock.FollowScreenFrames(0);
  // A deadline two frames off asks the screen for a frame, which never comes: its outputs are off.
  ASSERT_TRUE(clock.Next(At(10 * kMs, 40 * kMs, false)).frame_wanted);
  const int64_t held_from_ns = 10 * kMs + FrameClock::kHoldFrames * kPeriodNs;
  // A second later something else wakes the wait (the outputs' power coming back before their first frame): the
  // pauses up to the hold's start end, a later one waits for the frame without a time limit.
  EXPECT_EQ(clock.Next(At(1000 * kMs, 40 * kMs, false)).kind, FrameStep::Kind::kReturn);
  const FrameStep later = clock.Next(At(1000 * kMs, held_from_ns + 1 * kMs, true));
  EXPECT_EQ(later.kind, FrameStep::Kind::kSleep);
  EXPECT_EQ(later.wake_ns, kNoWake);
  EXPECT_TRUE(later.frame_wanted);
  EXPECT_EQ(clock.ProgramNowNs(1000 * kMs), held_from_ns);
  // The frame comes: the show goes on from where it stood.
  clock.FrameCame(1010 * kMs);
  EXPECT_EQ(clock.ProgramNowNs(1010 * kMs), held_from_ns);
  EXPECT_EQ(clock.Next(At(1010 * kMs, held_from_ns + 1 * kMs, false)).kind, FrameStep::Kind::kReturn);
}

// The wait every display builds on the frame clock and the shown state, on a virtual wall clock: the show's pauses
// (PauseMs), its key poll at each step end, the frames drawn and the wake-ups.
class VirtualScreen {
 public:
  struct Frame {
    int64_t wall_ns;
    PaletteColour background;
  };

  VirtualScreen(int64_t period_ns, int64_t frame_cost_ns)
      : clock_(period_ns), period_ns_(period_ns), frame_cost_ns_(frame_cost_ns) {}

  // Frames come from the screen, as a compositor's frame callbacks do: at its next refresh after a frame is asked
  // for, and none from `off_from_ns` to `off_until_ns`, as with its outputs' power off.
  void SendsFrames(int64_t off_from_ns, int64_t off_until_ns) {
    screen_frames_ = true;
    frames_off_from_ns_ = off_from_ns;
    frames_off_until_ns_ = off_until_ns;
    clock_.FollowScreenFrames(wall_ns_);
  }

  int64_t NowNs() { return clock_.ProgramNowNs(wall_ns_); }
  void KeyArrivesAt(int64_t wall_ns) { key_arrivals_.push_back(wall_ns); }

  // PauseMs: a deadline on the program's clock, and waits until the program's clock reaches it.
  void Pause(const VideoState& video, int64_t pause_ns) {
    if (pause_ns == 0) return;
    const int64_t deadline_ns = NowNs() + pause_ns;
    requested_ns_ += pause_ns;
    do {
      Wait(video, deadline_ns);
    } while (NowNs() < deadline_ns);
  }
  void WaitForKey(const VideoState& video) { Wait(video, -1); }
  // The show's look at the keyboard at a step end.
  void PollKeys(const VideoState& video) {
    shown_.NoteBackground(video);
    TakeArrivedKeys();
  }

  int64_t WallNs() const { return wall_ns_; }
  int64_t RequestedNs() const { return requested_ns_; }
  int64_t LongestAheadNs() const { return longest_ahead_ns_; }
  uint64_t WakeUps() const { return wake_ups_; }
  // The wake-ups from `from_ns` to `until_ns` of the wall clock.
  uint64_t WakeUpsBetween(int64_t from_ns, int64_t until_ns) const {
    return static_cast<uint64_t>(std::count_if(wake_ups_at_ns_.begin(), wake_ups_at_ns_.end(),
                                               [&](int64_t at_ns) { return at_ns >= from_ns && at_ns < until_ns; }));
  }
  // The most the program's clock moved on between two sleeps: what one wake-up did.
  int64_t LongestRunNs() const { return longest_run_ns_; }
  const std::vector<Frame>& Frames() const { return frames_; }
  KeyQueue& Keys() { return keys_; }
  // Text page frames: when each was drawn and the phases it showed.
  const std::vector<std::pair<int64_t, TextPhases>>& TextFrames() const { return text_frames_; }

 private:
  void Wait(const VideoState& video, int64_t deadline_ns) {
    shown_.NoteBackground(video);
    for (;;) {
      const int64_t clock_ns = NowNs();
      const TextPhases phases = platform::PhasesAt(clock_ns);
      const int64_t next_text_change_ns = video.mode == ScreenMode::kText ? platform::NextPhaseChangeNs(clock_ns) : -1;
      const FrameStep step =
          clock_.Next(FrameMoment{wall_ns_, deadline_ns, next_text_change_ns, shown_.Changed(video, phases), true});
      longest_ahead_ns_ = std::max(longest_ahead_ns_, clock_.ProgramNowNs(wall_ns_) - wall_ns_);
      if (step.kind == FrameStep::Kind::kReturn) return;
      if (step.kind == FrameStep::Kind::kDraw) {
        Draw(video, phases);
        continue;
      }
      TakeArrivedKeys();
      if (deadline_ns < 0 && !keys_.empty()) return;
      Sleep(step);
    }
  }
  void Draw(const VideoState& video, const TextPhases& phases) {
    const int64_t started_ns = wall_ns_;
    shown_.PictureShown(video);
    if (video.mode == ScreenMode::kText) {
      shown_.TextShown(video, phases);
      text_frames_.emplace_back(wall_ns_, phases);
    } else {
      frames_.push_back(Frame{wall_ns_, shown_.GraphicsShown(video)[0]});
    }
    wall_ns_ += frame_cost_ns_;
    clock_.FrameDrawn(started_ns, wall_ns_);
  }
  void Sleep(const FrameStep& step) {
    const int64_t clock_ns = NowNs();
    longest_run_ns_ = std::max(longest_run_ns_, clock_ns - run_started_ns_);
    int64_t wake_ns = step.wake_ns;
    const auto wake_by = [&wake_ns](int64_t at_ns) { wake_ns = wake_ns < 0 ? at_ns : std::min(wake_ns, at_ns); };
    if (!key_arrivals_.empty()) wake_by(key_arrivals_.front());
    int64_t frame_ns = -1;
    if (screen_frames_ && step.frame_wanted) {
      frame_ns = (wall_ns_ / period_ns_ + 1) * period_ns_;
      if (frame_ns >= frames_off_from_ns_ && frame_ns < frames_off_until_ns_) {
        frame_ns = (frames_off_until_ns_ / period_ns_ + 1) * period_ns_;
      }
      wake_by(frame_ns);
    }
    ASSERT_GE(wake_ns, 0) << "slept for ever";
    wall_ns_ = std::max(wall_ns_, wake_ns);
    if (wall_ns_ == frame_ns) clock_.FrameCame(wall_ns_);
    if (!key_arrivals_.empty() && key_arrivals_.front() <= wall_ns_) clock_.KeyCame(wall_ns_);
    ++wake_ups_;
    wake_ups_at_ns_.push_back(wall_ns_);
    run_started_ns_ = NowNs();
  }
  void TakeArrivedKeys() {
    while (!key_arrivals_.empty() && key_arrivals_.front() <= wall_ns_) {
      key_arrivals_.pop_front();
      keys_.push_back(platform::CharacterKey('k'));
    }
  }

  FrameClock clock_;
  ShownState shown_;
  int64_t period_ns_;
  int64_t frame_cost_ns_;
  bool screen_frames_ = false;
  int64_t frames_off_from_ns_ = -1;
  int64_t frames_off_until_ns_ = -1;
  std::vector<int64_t> wake_ups_at_ns_;
  int64_t run_started_ns_ = 0;
  int64_t longest_run_ns_ = 0;
  int64_t wall_ns_ = 0;
  int64_t requested_ns_ = 0;
  int64_t longest_ahead_ns_ = 0;
  uint64_t wake_ups_ = 0;
  std::deque<int64_t> key_arrivals_;
  KeyQueue keys_;
  std::vector<Frame> frames_;
  std::vector<std::pair<int64_t, TextPhases>> text_frames_;
};

// Each display's use of the frame clock: its frame period, what a frame costs it, and whether the screen sends the
// frames (a compositor's frame callbacks), with a stretch without any.
struct DisplayRow {
  const char* name;
  int64_t period_ns;
  int64_t frame_cost_ns;
  bool screen_frames;
  int64_t frames_off_from_ns;
  int64_t frames_off_until_ns;
};

const DisplayRow kDisplayRows[] = {
    {"X11WindowAt60Hz", 1'000'000'000 / 60, 300'000, false, -1, -1},
    {"X11WindowAt144Hz", 1'000'000'000 / 144, 300'000, false, -1, -1},
    {"TerminalAt30FramesASecond", 1'000'000'000 / 30, 2 * kMs, false, -1, -1},
    {"BrowserAt60Hz", 1'000'000'000 / 60, 500'000, false, -1, -1},
    {"WaylandWindowAt60Hz", 1'000'000'000 / 60, 300'000, true, -1, -1},
    {"WaylandWindowWithTheOutputsOffForTenSeconds", 1'000'000'000 / 60, 300'000, true, 4'000 * kMs, 14'000 * kMs},
};

void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.name; }

constexpr PaletteColour kBlack{0, 0, 0};

// The show's steps with the 1024x768 mode's pauses, from a fixed little generator: a light, a pause, 1 ms, a palette
// entry (entry 0 now and then: a flash), a pause, 1 ms, the background back to black, a look at the keyboard.
struct ShowRun {
  std::vector<PaletteColour> flashes;      // every flash's colour, in order
  std::vector<int64_t> key_taken_wall_ns;  // when a step end took each key
  std::vector<size_t> flash_frames;        // for each flash, the number of frames drawn before it began
};

ShowRun RunShow(VirtualScreen& screen, int64_t length_ns, int pause_bound_ms) {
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
  while (screen.WallNs() < length_ns) {
    ++video.plots.plot_count;
    screen.Pause(video, below(pause_bound_ms) * kMs);
    screen.Pause(video, 1 * kMs);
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
    screen.Pause(video, below(pause_bound_ms) * kMs);
    screen.Pause(video, 1 * kMs);
    if (!(video.palette[0] == kBlack)) {
      video.palette[0] = kBlack;
      ++video.palette_generation;
    }
    screen.PollKeys(video);
    while (!screen.Keys().empty()) {
      screen.Keys().pop_front();
      run.key_taken_wall_ns.push_back(screen.WallNs());
    }
  }
  return run;
}

class FrameClockShow : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(FrameClockShow, EveryFlashGetsAFrameKeysAreTakenWithinAFrameAndThePaceHolds) {
  const DisplayRow& row = GetParam();
  VirtualScreen screen(row.period_ns, row.frame_cost_ns);
  if (row.screen_frames) screen.SendsFrames(row.frames_off_from_ns, row.frames_off_until_ns);
  const int64_t length_ns = 20'000 * kMs;
  const std::vector<int64_t> key_arrivals_ns = {1'003 * kMs, 5'111 * kMs, 12'345 * kMs + 678, 17'000 * kMs};
  for (const int64_t at_ns : key_arrivals_ns) screen.KeyArrivesAt(at_ns);
  const ShowRun run = RunShow(screen, length_ns, 8);

  // Every flash, however short, shows on the next frame in its own colour, unless a later flash began before that
  // frame came; the frame after takes it off.
  ASSERT_GT(run.flashes.size(), 50u);
  size_t alone = 0;
  for (size_t at = 0; at < run.flashes.size(); ++at) {
    if (at + 1 < run.flashes.size() && run.flash_frames[at + 1] == run.flash_frames[at]) continue;
    ++alone;
    const size_t frame = run.flash_frames[at];
    ASSERT_LT(frame + 1, screen.Frames().size());
    EXPECT_TRUE(screen.Frames()[frame].background == run.flashes[at]) << "flash " << at << " got no frame";
    EXPECT_TRUE(screen.Frames()[frame + 1].background == kBlack || frame + 1 == run.flash_frames[at + 1])
        << "flash " << at << " stayed on";
  }
  EXPECT_GT(alone, run.flashes.size() * 3 / 4);

  // A key is taken at a step end within a frame and a step's pauses (at most 2 x 8 ms + 2 ms) of its arrival.
  ASSERT_EQ(run.key_taken_wall_ns.size(), key_arrivals_ns.size());
  for (size_t at = 0; at < key_arrivals_ns.size(); ++at) {
    EXPECT_GE(run.key_taken_wall_ns[at], key_arrivals_ns[at]);
    EXPECT_LE(run.key_taken_wall_ns[at] - key_arrivals_ns[at], row.period_ns + 18 * kMs) << "key " << at;
  }

  // The program's clock runs ahead at most 1.5 frame periods and adds up the pauses asked for; it is never behind the
  // wall clock but while the screen held the show, and then by the time it held it, less the few frames each hold
  // (one, and one after each key) waits before it holds.
  const int64_t held_ns = row.frames_off_until_ns - row.frames_off_from_ns;
  const auto keys_held = std::count_if(key_arrivals_ns.begin(), key_arrivals_ns.end(), [&](int64_t at_ns) {
    return at_ns >= row.frames_off_from_ns && at_ns < row.frames_off_until_ns;
  });
  const int64_t hold_start_ns = held_ns > 0 ? (keys_held + 1) * FrameClock::kHoldFrames * row.period_ns : 0;
  EXPECT_LE(screen.LongestAheadNs(), row.period_ns * 3 / 2);
  const int64_t program_ns = screen.NowNs();
  EXPECT_EQ(program_ns, screen.RequestedNs()) << "the program's clock is not the sum of the pauses";
  EXPECT_GE(program_ns + held_ns, screen.WallNs());
  EXPECT_LE(program_ns + held_ns - screen.WallNs(), row.period_ns * 3 / 2 + row.period_ns + hold_start_ns);
  // One wake-up a frame does a frame's worth of pauses, and the steps of at most one more; none catches up on a hold.
  EXPECT_LE(screen.LongestRunNs(), 2 * row.period_ns + 18 * kMs);

  // One wake-up and one frame a frame, and one for each key; without frames none but for the keys.
  const int64_t frames_in_run = (length_ns - held_ns) / row.period_ns + 2;
  EXPECT_LE(static_cast<int64_t>(screen.WakeUps()), frames_in_run + static_cast<int64_t>(key_arrivals_ns.size()));
  EXPECT_LE(static_cast<int64_t>(screen.Frames().size()), frames_in_run + static_cast<int64_t>(key_arrivals_ns.size()));
  if (held_ns > 0) {
    EXPECT_LE(screen.WakeUpsBetween(row.frames_off_from_ns + row.period_ns, row.frames_off_until_ns),
              static_cast<uint64_t>(2 * keys_held + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameClockShow, ::testing::ValuesIn(kDisplayRows),
                         [](const ::testing::TestParamInfo<DisplayRow>& info) { return std::string(info.param.name); });

TEST(FrameClock, TheWelcomePageWakesOnlyForItsPhaseChangesAndKeys) {
  for (const bool screen_frames : {false, true}) {
    SCOPED_TRACE(screen_frames ? "frames from the screen" : "frames on the grid");
    VirtualScreen screen(1'000'000'000 / 60, 300'000);
    if (screen_frames) screen.SendsFrames(-1, -1);
    VideoState video;  // the text page
    const int64_t key_ns = 10'000 * kMs + 3;
    screen.KeyArrivesAt(key_ns);
    screen.WaitForKey(video);
    EXPECT_EQ(screen.WallNs(), key_ns) << "the key waited";
    // The phase changes in those 10 s, each drawn on time, and the first frame.
    int64_t changes = 0;
    for (int64_t at_ns = platform::NextPhaseChangeNs(0); at_ns < key_ns; at_ns = platform::NextPhaseChangeNs(at_ns)) {
      ++changes;
    }
    EXPECT_EQ(static_cast<int64_t>(screen.TextFrames().size()), changes + 1);
    for (const auto& [wall_ns, phases] : screen.TextFrames()) {
      EXPECT_TRUE(platform::PhasesAt(wall_ns) == phases) << "the frame at " << wall_ns << " shows a stale phase";
    }
    EXPECT_LE(static_cast<int64_t>(screen.WakeUps()), changes + 2);
  }
}

}  // namespace
