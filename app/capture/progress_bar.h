// The capture's progress on standard error, when that is a terminal: first the
// run up to the starting time, then the frames done and the time left. Drawn
// at most a few times a second, cleared at the end.
#pragma once

#include <cstdint>

class ProgressBar {
 public:
  // A bar for `frame_count` frames after a run up to the show's time `start_ns`; silent unless `shown`.
  ProgressBar(bool shown, int64_t start_ns, int64_t frame_count);
  // Notes the show's time during the run up to the start.
  void NoteRunUp(int64_t show_time_ns);
  // Notes that `frames_done` frames are written.
  void NoteFrames(int64_t frames_done);
  // Takes the bar off the terminal.
  void Clear();

 private:
  // True when the last drawing is old enough to draw again.
  bool DueNow();

  bool shown_;
  int64_t start_ns_;
  int64_t frame_count_;
  int64_t frames_started_ns_ = -1;  // wall clock when the first frame was written
  int64_t last_drawn_ns_ = -1;
  uint32_t run_up_calls_ = 0;
  bool drawn_ = false;
};
