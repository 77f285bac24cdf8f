// The recording's steps; a failure is said once, at the end.
#include "app/capture/capture_recording.h"

#include <cstdio>

// Paints, encodes and counts one frame for each Record, between a Start that must succeed and a
// Conclude that settles the file. A failed step leaves its reason in failure_, which Start's
// caller reads and Conclude prints. The options are kept by reference, so they must outlive the
// recording.
CaptureRecording::CaptureRecording(const CaptureOptions& options, int width, int height, bool progress_shown)
    : options_(options),
      painter_(width, height, options.native_size),
      progress_(progress_shown, options.at_ns, options.FrameCount()) {}

bool CaptureRecording::Start() {
  if (!file_.Create(options_.output)) {
    failure_ = file_.Failure();
    return false;
  }
  if (!writer_.Open(file_.Path(), options_.kind, painter_.Width(), painter_.Height(), options_.frames_per_second)) {
    failure_ = writer_.Failure();
    // Neither a half-opened encoder nor the file just created may stay behind when Start fails.
    writer_.Abandon();
    file_.Remove();
    return false;
  }
  return true;
}

bool CaptureRecording::Record(const platform::VideoState& video, int64_t frame_time_ns,
                              const platform::Palette& palette) {
  painter_.Paint(video, frame_time_ns, palette);
  if (!writer_.WriteFrame(painter_.Pixels())) {
    failure_ = writer_.Failure();
    return false;
  }
  progress_.NoteFrames(++frames_done_);
  return true;
}

void CaptureRecording::NoteRunUp(int64_t show_time_ns) { progress_.NoteRunUp(show_time_ns); }

int CaptureRecording::Conclude(bool whole) {
  if (concluded_) return failure_.empty() ? 0 : 1;
  concluded_ = true;
  progress_.Clear();
  // The order matters: Commit runs only once Finish has succeeded, so a file whose encoding did
  // not end properly never becomes the output.
  if (whole && writer_.Finish() && file_.Commit()) return 0;
  if (whole && failure_.empty()) failure_ = !writer_.Failure().empty() ? writer_.Failure() : file_.Failure();
  writer_.Abandon();
  file_.Remove();
  if (failure_.empty()) return 1;  // interrupted: the signal tells
  std::fprintf(stderr, "dazzle-beads-capture: %s: %s\n", options_.output.c_str(), failure_.c_str());
  return 1;
}
