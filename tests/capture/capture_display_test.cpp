// The capture display's frame rule on the virtual clock, against a recorder
// that only notes what it is handed: each frame shows the state of the wait
// that spans its time, and a flash between two frames gets the next one.
#include "app/capture/capture_display.h"

#include <gtest/gtest.h>

namespace {

using platform::PaletteColour;
using platform::VideoState;

constexpr int64_t kMillisecondNs = 1'000'000;
constexpr PaletteColour kBlack{0, 0, 0};
constexpr PaletteColour kRed{63, 0, 0};
constexpr PaletteColour kBlue{0, 0, 63};

// What Record was handed for one frame. The background comes from the separate palette argument
// and not from the video state, because a flash can reach a frame whose own state is already black
// again.
struct NotedFrame {
  int64_t time_ns;
  PaletteColour background;
  uint8_t first_pixel;  // which state the frame was handed
};

class NotingRecorder : public FrameRecorder {
 public:
  bool Record(const VideoState& video, int64_t frame_time_ns, const platform::Palette& palette) override {
    // A text page has an empty framebuffer, so its first pixel is noted as 0 instead of being read
    // out of bounds.
    frames.push_back({frame_time_ns, palette[0], video.framebuffer.empty() ? uint8_t{0} : video.framebuffer[0]});
    // The size after the push is the frame's number counted from 1, so fail_at_frame = 2 refuses
    // the second frame, which is still noted. 0 never matches.
    return frames.size() != fail_at_frame;
  }
  void NoteRunUp(int64_t) override {}
  int Conclude(bool) override { return 0; }

  std::vector<NotedFrame> frames;
  size_t fail_at_frame = 0;  // 0: never
};

// A 4 by 3 graphics page whose first pixel serves as a tag telling the states apart; palette entry
// 0 is the background a flash changes.
VideoState Graphics(uint8_t first_pixel, PaletteColour background) {
  VideoState video;
  video.mode = platform::ScreenMode::kGraphics;
  video.graphics_width = 4;
  video.graphics_height = 3;
  video.framebuffer.assign(12, 0);
  video.framebuffer[0] = first_pixel;
  video.palette[0] = background;
  return video;
}

CapturePlan Plan(int64_t start_ns, int64_t frame_count) {
  CapturePlan plan;
  plan.start_ns = start_ns;
  plan.frame_count = frame_count;
  plan.frames_per_second = 60;
  return plan;
}

// Waits on `display` from its clock's time until `deadline_ns` with `video` shown.
platform::EndRequest Show(CaptureDisplay& display, const VideoState& video, int64_t deadline_ns) {
  // A new empty queue for each wait, so no key carries over from one call to the next.
  platform::KeyQueue keys;
  // The deadline is absolute: after a wait until 20 ms, one until 50 ms covers the 30 ms between.
  return display.WaitUntil(video, deadline_ns, keys);
}

TEST(CaptureDisplay, EachFrameShowsTheStateOfTheWaitThatSpansItsTime) {
  NotingRecorder recorder;
  CaptureDisplay display({}, Plan(0, 4), recorder);
  Show(display, Graphics(1, kBlack), 20 * kMillisecondNs);  // frames at 0 and 16.67 ms
  Show(display, Graphics(2, kBlack), 50 * kMillisecondNs);  // 33.33 ms; 50 ms is the next wait's
  // This wait begins at exactly 50 ms and gets the frame due then: a wait includes its start but
  // not its deadline.
  const platform::EndRequest end = Show(display, Graphics(3, kBlack), 60 * kMillisecondNs);
  // Must be an ASSERT, since the loop below would index past the end of a shorter list.
  ASSERT_EQ(recorder.frames.size(), 4u);
  // Frame k is due at k * 1,000,000,000 / 60 ns, rounded down, so frame 2 is at 33,333,333 and not
  // at twice 16,666,666.
  const int64_t expected_times_ns[] = {0, 16'666'666, 33'333'333, 50'000'000};
  const uint8_t expected_states[] = {1, 1, 2, 3};
  for (size_t frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(recorder.frames[frame].time_ns, expected_times_ns[frame]);
    EXPECT_EQ(recorder.frames[frame].first_pixel, expected_states[frame]) << "frame " << frame;
  }
  // The last frame taken, the capture ends the program with success.
  EXPECT_TRUE(end.requested);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.signal_number, 0);
}

TEST(CaptureDisplay, AFlashBetweenTwoFramesGetsTheNextAndTheOneAfterTakesItOff) {
  NotingRecorder recorder;
  CaptureDisplay display({}, Plan(0, 4), recorder);
  Show(display, Graphics(0, kBlack), 5 * kMillisecondNs);   // frame 0
  Show(display, Graphics(0, kRed), 6 * kMillisecondNs);     // over long before frame 1 at 16.67 ms
  Show(display, Graphics(0, kBlack), 40 * kMillisecondNs);  // frames 1 and 2
  Show(display, Graphics(0, kBlue), 41 * kMillisecondNs);   // over before frame 3 at 50 ms, as is the next
  Show(display, Graphics(0, kBlack), 45 * kMillisecondNs);
  Show(display, Graphics(0, kRed), 46 * kMillisecondNs);
  Show(display, Graphics(0, kBlack), 60 * kMillisecondNs);
  ASSERT_EQ(recorder.frames.size(), 4u);
  EXPECT_EQ(recorder.frames[0].background, kBlack);
  EXPECT_EQ(recorder.frames[1].background, kRed) << "the flash that ended at 6 ms";
  EXPECT_EQ(recorder.frames[2].background, kBlack) << "the flash taken off again";
  EXPECT_EQ(recorder.frames[3].background, kRed) << "the later of two flashes between frames";
}

TEST(CaptureDisplay, TakesNothingBeforeItsStartAndForgetsFlashesThere) {
  NotingRecorder recorder;
  // Frame times count from the start, so the two frames fall at 1000 ms and about 1016.67 ms, one
  // in each of the last two waits.
  CaptureDisplay display({}, Plan(1000 * kMillisecondNs, 2), recorder);
  Show(display, Graphics(0, kRed), 999 * kMillisecondNs);  // a flash wholly before the start
  Show(display, Graphics(7, kBlack), 1010 * kMillisecondNs);
  Show(display, Graphics(8, kBlack), 1020 * kMillisecondNs);
  ASSERT_EQ(recorder.frames.size(), 2u);
  EXPECT_EQ(recorder.frames[0].time_ns, 1000 * kMillisecondNs);
  EXPECT_EQ(recorder.frames[0].first_pixel, 7);
  // Black shows that the red wait, over at 999 ms, was not carried into the first frame as a flash
  // within the capture would be.
  EXPECT_EQ(recorder.frames[0].background, kBlack);
  EXPECT_EQ(recorder.frames[1].time_ns, 1000 * kMillisecondNs + 16'666'666);
  EXPECT_EQ(recorder.frames[1].first_pixel, 8);
}

TEST(CaptureDisplay, APageThatWaitsForAKeyNobodyTypesFillsEveryFrame) {
  NotingRecorder recorder;
  CaptureDisplay display({}, Plan(0, 90), recorder);
  VideoState page;
  platform::KeyQueue keys;
  // This wait has no deadline; it returns because the plan's 90 frames, 1.5 seconds, are used up.
  const platform::EndRequest end = display.WaitForKey(page, keys);
  ASSERT_EQ(recorder.frames.size(), 90u);
  // Multiplying before dividing gives 1,483,333,333 ns; 89 times the rounded 16,666,666 would be
  // 59 ns short. The 64-bit factor keeps the product from overflowing an int.
  EXPECT_EQ(recorder.frames.back().time_ns, 89 * int64_t{1'000'000'000} / 60);
  EXPECT_TRUE(end.requested);
  EXPECT_EQ(end.exit_code, 0);
}

TEST(CaptureDisplay, AFrameTheFileRefusesEndsTheProgramWithFailure) {
  NotingRecorder recorder;
  recorder.fail_at_frame = 2;
  CaptureDisplay display({}, Plan(0, 10), recorder);
  // The deadline leaves time for all ten frames, so stopping at two can only come from the
  // refusal.
  const platform::EndRequest end = Show(display, Graphics(0, kBlack), 1000 * kMillisecondNs);
  EXPECT_EQ(recorder.frames.size(), 2u) << "no frame after the refused one";
  EXPECT_TRUE(end.requested);
  EXPECT_EQ(end.exit_code, 1);
  platform::KeyQueue keys;
  EXPECT_EQ(display.PollKeys(Graphics(0, kBlack), keys).exit_code, 1) << "and every later look says so";
}

TEST(CaptureDisplay, CtrlCReadAsAKeyEndsTheCaptureByTheInterrupt) {
  NotingRecorder recorder;
  CaptureDisplay display({}, Plan(0, 10), recorder);
  // The same character 3 that the run time queues for a counted interrupt.
  platform::KeyQueue keys{platform::CharacterKey(3)};
  const platform::EndRequest end = display.PollKeys(Graphics(0, kBlack), keys);
  EXPECT_TRUE(end.requested);
  EXPECT_EQ(end.signal_number, SIGINT);
  // Frame 0 is due at time 0, yet the interrupt ends the capture before anything is recorded.
  EXPECT_TRUE(recorder.frames.empty());
}

}  // namespace
