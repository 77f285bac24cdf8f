// The terminal's frame pacing and background flash on a virtual clock: when a
// wait draws, when it wakes, what it drops, and what a flash between frames
// shows, with no dependence on the speed of the machine.
#include "platform/display/terminal/frame_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/background_flash.h"

namespace {

using platform::BackgroundFlash;
using platform::FrameDecision;
using platform::FrameMoment;
using platform::FramePacing;
using platform::PaletteColour;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPeriodNs = 1'000'000'000 / 30;  // 33.33 ms
constexpr int64_t kNoFrame = -1;
constexpr int64_t kUntilKey = -1;
constexpr int64_t kNoWake = FrameDecision::kNoWakeNs;

// One moment of a wait, with the pacing as the frames before it left it.
struct PacingRow {
  const char* name;
  int64_t last_frame_ns;       // when the last frame began; kNoFrame for none since the screen opened
  int64_t last_frame_cost_ns;  // what it cost (the estimate for the next is twice that)
  int64_t change_seen_ns;      // when a wait first saw the change now waiting; kNoFrame: seen only now
  int64_t now_ns;
  int64_t deadline_ns;  // kUntilKey: the wait lasts until a key
  bool screen_changed;
  bool output_taken;
  bool expect_draw;
  int64_t expect_wake_ns;
  uint64_t expect_dropped;
};

const PacingRow kPacingRows[] = {
    {"NothingChangedNothingToDo", 0, 1 * kMs, kNoFrame, 50 * kMs, 60 * kMs, false, true, false, kNoWake, 0},
    {"FirstChangeOfANewScreenIsDrawnAtOnce", kNoFrame, 0, kNoFrame, 5 * kMs, 6 * kMs, true, true, true, kNoWake, 0},
    {"ChangeWithinTheFramePeriodWakesForTheNextFrame", 0, 1 * kMs, kNoFrame, 10 * kMs, 100 * kMs, true, true, false,
     kPeriodNs, 0},
    {"DueFrameThatFitsBeforeTheDeadlineIsDrawn", 0, 1 * kMs, 20 * kMs, 40 * kMs, 42 * kMs, true, true, true, kNoWake,
     0},
    {"DueFrameThatDoesNotFitWaitsUntilTheChangeIsOverdue", 0, 3 * kMs, 35 * kMs, 40 * kMs, 44 * kMs, true, true, false,
     35 * kMs + kPeriodNs + 1, 0},
    {"NextFrameWithoutRoomBeforeTheDeadlineIsNotWokenFor", 0, 3 * kMs, kNoFrame, 10 * kMs, 37 * kMs, true, true, false,
     10 * kMs + kPeriodNs + 1, 0},
    {"NextFrameWithRoomBeforeTheDeadlineIsWokenFor", 0, 3 * kMs, kNoFrame, 10 * kMs, 40 * kMs, true, true, false,
     kPeriodNs, 0},
    {"OverdueChangeIsDrawnWithoutRoom", 0, 3 * kMs, 5 * kMs, 40 * kMs, 41 * kMs, true, true, true, kNoWake, 0},
    {"PassedDeadlineDrawsNothingThatIsNotOverdue", 0, 1 * kMs, 30 * kMs, 50 * kMs, 45 * kMs, true, true, false, kNoWake,
     0},
    {"PassedDeadlineStillDrawsAnOverdueChange", 0, 1 * kMs, 10 * kMs, 50 * kMs, 45 * kMs, true, true, true, kNoWake, 0},
    {"OverdueOnlyAfterAWholeFramePeriod", 0, 1 * kMs, 40 * kMs, 40 * kMs + kPeriodNs, 50 * kMs, true, true, false,
     kNoWake, 0},
    {"OverdueJustAfterAWholeFramePeriod", 0, 1 * kMs, 40 * kMs, 40 * kMs + kPeriodNs + 1, 50 * kMs, true, true, true,
     kNoWake, 0},
    {"WaitForAKeyDrawsADueFrame", 0, 50 * kMs, 20 * kMs, 40 * kMs, kUntilKey, true, true, true, kNoWake, 0},
    {"WaitForAKeyWakesForTheNextFrame", 0, 50 * kMs, kNoFrame, 10 * kMs, kUntilKey, true, true, false, kPeriodNs, 0},
    {"DueFrameWhileTheTerminalTakesTheLastIsDropped", 0, 1 * kMs, 20 * kMs, 40 * kMs, 50 * kMs, true, false, false,
     kNoWake, 1},
    {"FrameNotYetDueIsNotDroppedWhileTheTerminalIsBusy", 0, 1 * kMs, kNoFrame, 10 * kMs, 50 * kMs, true, false, false,
     kNoWake, 0},
};

void PrintTo(const PacingRow& row, std::ostream* out) { *out << row.name; }

class PacingTable : public ::testing::TestWithParam<PacingRow> {};

TEST_P(PacingTable, DrawsWakesAndDropsByTheRule) {
  const PacingRow& row = GetParam();
  FramePacing pacing(kPeriodNs);
  if (row.last_frame_ns != kNoFrame) pacing.FrameDrawn(row.last_frame_ns, row.last_frame_ns + row.last_frame_cost_ns);
  if (row.change_seen_ns != kNoFrame) {
    // An earlier look saw the change first, at the end of its wait, when no frame was drawn.
    ASSERT_FALSE(pacing.Decide(FrameMoment{row.change_seen_ns, row.change_seen_ns, true, true}).draw);
    ASSERT_EQ(pacing.DroppedFrames(), 0u) << "the setup dropped a frame";
  }
  const FrameDecision decision =
      pacing.Decide(FrameMoment{row.now_ns, row.deadline_ns, row.screen_changed, row.output_taken});
  EXPECT_EQ(decision.draw, row.expect_draw);
  if (!decision.draw) {
    EXPECT_EQ(decision.wake_ns, row.expect_wake_ns);
  }
  EXPECT_EQ(pacing.DroppedFrames(), row.expect_dropped);
}

INSTANTIATE_TEST_SUITE_P(Moments, PacingTable, ::testing::ValuesIn(kPacingRows),
                         [](const ::testing::TestParamInfo<PacingRow>& info) { return std::string(info.param.name); });

TEST(FramePacing, OverdueChangeAfterTheDeadlineIsDrawnOnceOnly) {
  FramePacing pacing(kPeriodNs);
  pacing.FrameDrawn(0, 1 * kMs);
  ASSERT_FALSE(pacing.Decide(FrameMoment{5 * kMs, 6 * kMs, true, true}).draw);
  const int64_t late_ns = 70 * kMs;
  ASSERT_TRUE(pacing.Decide(FrameMoment{late_ns, 40 * kMs, true, true}).draw);
  pacing.FrameDrawn(late_ns, late_ns + 1 * kMs);
  // The frame showed the change; further looks of the same late wait see nothing to draw.
  EXPECT_FALSE(pacing.Decide(FrameMoment{late_ns + 2 * kMs, 40 * kMs, false, true}).draw);
  // A new change after that frame waits for its own frame period.
  EXPECT_FALSE(pacing.Decide(FrameMoment{late_ns + 3 * kMs, 40 * kMs, true, true}).draw);
}

TEST(FramePacing, DropIsCountedOncePerFrameThatCouldNotBeWritten) {
  FramePacing pacing(kPeriodNs);
  pacing.FrameDrawn(0, 1 * kMs);
  for (int64_t now_ns = 40 * kMs; now_ns < 60 * kMs; now_ns += 5 * kMs) {
    EXPECT_FALSE(pacing.Decide(FrameMoment{now_ns, now_ns + 10 * kMs, true, false}).draw);
  }
  EXPECT_EQ(pacing.DroppedFrames(), 1u);
  ASSERT_TRUE(pacing.Decide(FrameMoment{60 * kMs, 70 * kMs, true, true}).draw);
  pacing.FrameDrawn(60 * kMs, 61 * kMs);
  EXPECT_FALSE(pacing.Decide(FrameMoment{100 * kMs, 110 * kMs, true, false}).draw);
  EXPECT_EQ(pacing.DroppedFrames(), 2u);
}

TEST(FramePacing, CostEstimateFollowsTheLastFrameAndSurvivesARestart) {
  FramePacing pacing(kPeriodNs);
  EXPECT_EQ(pacing.EstimatedFrameCostNs(), 0);
  pacing.FrameDrawn(0, 4 * kMs);
  EXPECT_EQ(pacing.EstimatedFrameCostNs(), 8 * kMs);
  pacing.FrameDrawn(40 * kMs, 41 * kMs);
  EXPECT_EQ(pacing.EstimatedFrameCostNs(), 2 * kMs);
  pacing.Restart();
  EXPECT_EQ(pacing.EstimatedFrameCostNs(), 2 * kMs);
  // A new screen's first frame is due at once, with the old estimate for room.
  EXPECT_FALSE(pacing.Decide(FrameMoment{42 * kMs, 43 * kMs, true, true}).draw);
  EXPECT_TRUE(pacing.Decide(FrameMoment{42 * kMs, 44 * kMs, true, true}).draw);
}

// The show on a virtual clock: a change before every wait, waits of `pause_ns`, each frame costing `cost_ns`, the
// display looking again whenever the pacing asks it to. Returns the start times of the frames drawn.
std::vector<int64_t> RunShow(int64_t pause_ns, int64_t cost_ns, int64_t length_ns, int64_t* longest_unshown_ns) {
  FramePacing pacing(kPeriodNs);
  std::vector<int64_t> frames;
  int64_t now_ns = 0;
  int64_t first_unshown_change_ns = -1;
  *longest_unshown_ns = 0;
  while (now_ns < length_ns) {
    if (first_unshown_change_ns < 0) first_unshown_change_ns = now_ns;
    const int64_t deadline_ns = now_ns + pause_ns;
    for (;;) {
      const FrameDecision decision =
          pacing.Decide(FrameMoment{now_ns, deadline_ns, first_unshown_change_ns >= 0, true});
      if (decision.draw) {
        frames.push_back(now_ns);
        *longest_unshown_ns = std::max(*longest_unshown_ns, now_ns - first_unshown_change_ns);
        first_unshown_change_ns = -1;
        pacing.FrameDrawn(now_ns, now_ns + cost_ns);
        now_ns += cost_ns;
      }
      if (now_ns >= deadline_ns) break;
      now_ns = std::min(deadline_ns, decision.draw ? now_ns : decision.wake_ns);
    }
  }
  return frames;
}

struct ShowRow {
  const char* name;
  int64_t pause_ns;
  int64_t cost_ns;
};

const ShowRow kShowRows[] = {
    {"ShortPausesCheapFrames", 1 * kMs, 100'000},
    {"ShortPausesFramesDearerThanAPause", 1 * kMs, 2 * kMs},
    {"PausesOfHalfAFrame", 16 * kMs, 1 * kMs},
    {"LongPauses", 145 * kMs, 3 * kMs},
};

void PrintTo(const ShowRow& row, std::ostream* out) { *out << row.name; }

class PacedShow : public ::testing::TestWithParam<ShowRow> {};

TEST_P(PacedShow, AtMostThirtyFramesASecondAndNoChangeWaitsLongerThanAFrameAndAPause) {
  const ShowRow& row = GetParam();
  const int64_t length_ns = 3'000 * kMs;
  int64_t longest_unshown_ns = 0;
  const std::vector<int64_t> frames = RunShow(row.pause_ns, row.cost_ns, length_ns, &longest_unshown_ns);
  ASSERT_GE(frames.size(), 2u);
  for (size_t at = 1; at < frames.size(); ++at) {
    EXPECT_GE(frames[at] - frames[at - 1], kPeriodNs) << "frame " << at << " came too soon";
  }
  // A change waits for a frame until it is overdue, and at most until the end of the wait it becomes overdue in.
  EXPECT_LE(longest_unshown_ns, kPeriodNs + row.pause_ns);
  // So frames keep coming, however little room the pauses leave.
  EXPECT_GE(static_cast<int64_t>(frames.size()), length_ns / (kPeriodNs + row.pause_ns + row.cost_ns) - 1);
}

INSTANTIATE_TEST_SUITE_P(Shows, PacedShow, ::testing::ValuesIn(kShowRows),
                         [](const ::testing::TestParamInfo<ShowRow>& info) { return std::string(info.param.name); });

// The flash rule: the display notes the background at each look and draws with the pacing.
struct Look {
  int64_t at_ns;
  PaletteColour background;  // the program's background at this look
};

struct FlashRow {
  const char* name;
  std::vector<Look> looks;
  std::vector<std::pair<int64_t, PaletteColour>> expect_frames;  // when each frame was drawn and its background
};

constexpr PaletteColour kBlack{0, 0, 0};
constexpr PaletteColour kRed{63, 0, 0};
constexpr PaletteColour kGreen{0, 63, 0};

const FlashRow kFlashRows[] = {
    {"FlashShorterThanAFrameGetsOneFrameAndIsTakenOffAfter",
     {{0, kBlack}, {1 * kMs, kRed}, {2 * kMs, kBlack}, {34 * kMs, kBlack}, {68 * kMs, kBlack}, {102 * kMs, kBlack}},
     {{0, kBlack}, {34 * kMs, kRed}, {68 * kMs, kBlack}}},
    {"FlashLastingBeyondAFrameShowsUntilItEnds",
     {{0, kBlack}, {40 * kMs, kRed}, {50 * kMs, kRed}, {80 * kMs, kBlack}, {120 * kMs, kBlack}},
     {{0, kBlack}, {40 * kMs, kRed}, {80 * kMs, kBlack}}},
    {"OfTwoFlashesBetweenFramesTheLaterShows",
     {{0, kBlack},
      {5 * kMs, kRed},
      {6 * kMs, kBlack},
      {10 * kMs, kGreen},
      {11 * kMs, kBlack},
      {40 * kMs, kBlack},
      {80 * kMs, kBlack}},
     {{0, kBlack}, {40 * kMs, kGreen}, {80 * kMs, kBlack}}},
    {"NoFlashNoFrame", {{0, kBlack}, {40 * kMs, kBlack}, {80 * kMs, kBlack}}, {{0, kBlack}}},
};

void PrintTo(const FlashRow& row, std::ostream* out) { *out << row.name; }

class FlashTable : public ::testing::TestWithParam<FlashRow> {};

TEST_P(FlashTable, FramesShowTheFlashesSeenBetweenThem) {
  const FlashRow& row = GetParam();
  FramePacing pacing(kPeriodNs);
  BackgroundFlash flash;
  bool first = true;
  PaletteColour shown_program_background = kBlack;  // the program's background when the last frame was drawn
  std::vector<std::pair<int64_t, PaletteColour>> frames;
  for (const Look& look : row.looks) {
    flash.Note(look.background);
    const bool changed = first || look.background != shown_program_background || flash.NeedsFrame();
    // Each look is a wait with plenty of room before its deadline.
    if (pacing.Decide(FrameMoment{look.at_ns, look.at_ns + 10 * kMs, changed, true}).draw) {
      frames.emplace_back(look.at_ns, flash.BackgroundForFrame(look.background));
      shown_program_background = look.background;
      first = false;
      pacing.FrameDrawn(look.at_ns, look.at_ns);
    }
  }
  EXPECT_EQ(frames, row.expect_frames);
}

INSTANTIATE_TEST_SUITE_P(Flashes, FlashTable, ::testing::ValuesIn(kFlashRows),
                         [](const ::testing::TestParamInfo<FlashRow>& info) { return std::string(info.param.name); });

}  // namespace
