// What the capture display hands its frames to, and how the capture ends.
#pragma once

#include <cstdint>

#include "platform/video_state.h"

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // Writes the frame at the show's time `frame_time_ns` showing `video`, graphics through `palette` (the program's, or
  // one with a background flash held for this frame); false when it could not be written.
  virtual bool Record(const platform::VideoState& video, int64_t frame_time_ns, const platform::Palette& palette) = 0;
  // Notes the show's time reached on the way to the first frame.
  virtual void NoteRunUp(int64_t show_time_ns) = 0;
  // With `whole`, ends the file and makes it the output, else removes it; returns the exit status: 0 when the output
  // is written, 1 when not (said in one line on standard error).
  virtual int Conclude(bool whole) = 0;
};
