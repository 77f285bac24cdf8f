// When a display's wait returns, draws a frame or sleeps: the frame horizon
// rule as a pure function of the clocks, with no clock or I/O of its own, so
// that every display paces alike and tests run it on a virtual clock.
#pragma once

#include <cstdint>

namespace platform {

// What a wait knows when it asks the frame clock what to do next.
struct FrameMoment {
  int64_t wall_ns = 0;       // the monotonic clock now
  int64_t deadline_ns = -1;  // the end of the wait on the program's clock; negative: until a key
  int64_t next_text_change_ns =
      -1;                       // on the program's clock: the text page's next blink or cursor phase; negative: none
  bool change_pending = false;  // the screen does not show the video state, or a background flash is owed a frame
  bool output_ready = true;     // the screen has taken every frame before (the terminal's output queue is empty)
};

struct FrameStep {
  enum class Kind {
    kReturn,  // the deadline has come, or the next frame stands for it: the wait ends, the program's clock is there
    kDraw,    // draw a frame now, tell FrameDrawn, then ask again
    kSleep,   // sleep until `wake_ns` on the wall clock, input or a signal, then ask again
  };
  static constexpr int64_t kNoWake = -1;
  Kind kind = Kind::kSleep;
  int64_t wake_ns = kNoWake;  // kSleep: when to wake by itself; kNoWake: only input, a frame or a signal wakes it
  bool frame_wanted = false;  // kSleep: the wait goes on at the next frame (a screen that sends frames is asked one)
};

// Frames come every frame period, on a grid of the wall clock, or when the screen says (a compositor's frame
// callbacks). The program's clock runs ahead of the wall clock up to the next frame: a pause whose deadline that frame
// stands for ends at once, so that the display wakes once a frame while the picture changes instead of once a pause,
// and the frame shows all that happened up to its moment. A change is drawn at most once a frame, when the wait cannot
// return at once (the picture then holds everything up to the next frame) and its cost fits before the deadline; a
// change that no frame showed for longer than a frame period is drawn anyway, so that a slow screen still sees the show
// move. A screen that sends no frames (its output off, the window hidden) holds the show where it stands; it goes on
// from there with the next frame.
class FrameClock {
 public:
  // A frame is reckoned to cost this many times the last one: the margin for a frame dearer than the last.
  static constexpr int64_t kCostMargin = 2;
  // A screen's frame that comes this many frame periods after the last one ends a hold: the show goes on from where it
  // stood, not from where the wall clock is.
  static constexpr int64_t kHoldFrames = 4;
  // A screen that sends frames is asked for them once a deadline is this many frame periods away.
  static constexpr int64_t kNearFrames = 2;

  explicit FrameClock(int64_t frame_period_ns) : frame_period_ns_(frame_period_ns) {}

  // The program's clock at `wall_ns`: never behind the wall clock, and ahead of it at most up to the next frame.
  int64_t ProgramNowNs(int64_t wall_ns);
  // What a wait does at `moment`; with kReturn the program's clock has moved on to the deadline.
  FrameStep Next(const FrameMoment& moment);
  // Records a frame whose work began at `started_ns` and ended at `finished_ns` on the wall clock.
  void FrameDrawn(int64_t started_ns, int64_t finished_ns);
  // Forgets the frames drawn so far and the frame asked of the old screen, for a new screen at `wall_ns`: its first
  // frame is due at once, and a hold the old one began ends where the show stood. Keeps the cost estimate.
  void Restart(int64_t wall_ns);
  // From now on, at `wall_ns`, frames come when the screen says (FrameCame) instead of every frame period.
  void FollowScreenFrames(int64_t wall_ns);
  // From now on frames come every frame period again, whether the screen sends any or not.
  void FollowGrid();
  // The screen says a frame came at `wall_ns`; one asked for longer than kHoldFrames periods ago ends a hold.
  void FrameCame(int64_t wall_ns);
  // A key came at `wall_ns`: on a screen that holds the show it counts as a frame, so that the show reaches the step
  // end that takes the key.
  void KeyCame(int64_t wall_ns);

  // The latest moment of the program's clock that the frame shown next stands for, at `wall_ns`: at most 1.5 frame
  // periods ahead of it.
  int64_t HorizonNs(int64_t wall_ns) const { return HorizonOf(FrameAtNs(wall_ns - held_ns_)) + held_ns_; }
  // Frames that were due while the screen was still taking the one before, once each frame.
  uint64_t DroppedFrames() const { return dropped_frames_; }
  int64_t FramePeriodNs() const { return frame_period_ns_; }
  // What the next frame is reckoned to cost, in nanoseconds.
  int64_t EstimatedFrameCostNs() const { return kCostMargin * last_frame_cost_ns_; }

 private:
  // The frame that `shown_ns` belongs to: the screen's last frame, or on the grid the nearest frame moment, so that a
  // wake a little early for its frame counts as that frame's. Moments called shown are the wall clock's less the
  // time the show was held.
  int64_t FrameAtNs(int64_t shown_ns) const;
  // The latest moment of the program's clock that the frame at `frame_ns` stands for.
  int64_t HorizonOf(int64_t frame_ns) const;
  // Where the show stops while the screen sends none of the frame asked for: kHoldFrames periods after the ask.
  int64_t HoldFromNs() const { return frame_asked_ns_ + kHoldFrames * frame_period_ns_; }
  // No frame is asked for any more, at `wall_ns`; a hold it began ends, the show going on from where it stood. Returns
  // `wall_ns` less the holds, the hold just ended included.
  int64_t EndFrameAsked(int64_t wall_ns);
  // The first frame moment at or after `wall_ns`.
  int64_t FrameAtOrAfterNs(int64_t wall_ns) const;
  // When the sleep must end: the frame that stands for the deadline, the next frame for a change, the change's
  // overdue moment, or the text page's next phase.
  int64_t WakeNs(const FrameMoment& moment, int64_t shown_ns, int64_t frame_ns) const;

  int64_t frame_period_ns_;
  int64_t clock_ns_ = 0;                     // the program's clock
  int64_t last_drawn_frame_ns_ = INT64_MIN;  // the frame moment the last frame was drawn at
  int64_t last_frame_cost_ns_ = 0;
  bool change_waiting_ = false;
  int64_t change_seen_ns_ = 0;  // when a wait first saw the change that no frame shows yet
  int64_t drop_counted_frame_ns_ = INT64_MIN;
  uint64_t dropped_frames_ = 0;
  bool screen_frames_ = false;
  int64_t screen_frame_ns_ = 0;  // shown: when the screen's last frame came
  int64_t frame_asked_ns_ = -1;  // shown: since when a frame is asked for that has not come; -1: none
  int64_t held_ns_ = 0;          // how long the screen held the show, in all
};

}  // namespace platform
