// The capture as it is written: each frame painted, encoded into the hidden
// file beside the output and counted on the progress bar; at the end the file
// becomes the output or is removed.
#pragma once

#include <string>

#include "app/capture/capture_options.h"
#include "app/capture/frame_painter.h"
#include "app/capture/frame_recorder.h"
#include "app/capture/progress_bar.h"
#include "app/capture/temporary_output.h"
#include "app/capture/video_file_writer.h"

class CaptureRecording : public FrameRecorder {
 public:
  // A recording of width x height frames as `options` ask, with a progress bar when `progress_shown`.
  CaptureRecording(const CaptureOptions& options, int width, int height, bool progress_shown);

  // Creates the hidden file and opens the encoder; false with Failure().
  bool Start();
  const std::string& Failure() const { return failure_; }

  bool Record(const platform::VideoState& video, int64_t frame_time_ns, const platform::Palette& palette) override;
  void NoteRunUp(int64_t show_time_ns) override;
  int Conclude(bool whole) override;

 private:
  const CaptureOptions& options_;
  FramePainter painter_;
  VideoFileWriter writer_;
  TemporaryOutput file_;
  ProgressBar progress_;
  int64_t frames_done_ = 0;
  bool concluded_ = false;
  std::string failure_;
};
